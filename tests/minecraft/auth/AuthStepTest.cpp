/*
 * Runs a small AuthStep subclass against a local test HTTP server and checks how different answers
 * end the step. The step tests follow one path: the server gets its replies, perform() sends a
 * request, and the test waits for finished() before it reads the state, the error kept in the
 * AccountRecord and the request the server saw. Two parts need no server answer: the table that
 * sorts network errors, and the parser test that watches what reaches the log. Server, services
 * and network manager are made anew for every run, so no reply or request carries over.
 */
#include "minecraft/auth/AuthStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthParsers.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QLoggingCategory>

namespace {

// A network step as the login steps are built: one request, the reply classified.
class ProbeStep : public AuthStep {
    Q_OBJECT

public:
    ProbeStep(AccountRecord *record, QUrl url, bool post) : AuthStep(record), m_url(std::move(url)), m_post(post) {}

    QString describe() const override { return QStringLiteral("Probing."); }

    void perform() override
    {
        const QList<Net::HeaderPair> headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
        // Runs for failed replies as well as good ones, which is why it asks replyError() itself.
        // The body and job name are stored before that check, so a test can read them after a 401
        // too.
        auto handler = [this](const QByteArray &body) {
            receivedBody = body;
            jobName = m_job->objectName();
            if (const auto error = replyError(); error != QNetworkReply::NoError) {
                reportReplyError(error, QStringLiteral("Probe failed: %1").arg(replyErrorText()));
                return;
            }
            emit finished(AccountTaskState::Working, QStringLiteral("Probed"));
        };
        if (m_post)
            sendPost(m_url, R"({"TokenType": "JWT"})", headers, handler);
        else
            sendGet(m_url, headers, handler);
    }

    QByteArray receivedBody;
    QString jobName;

private:
    QUrl m_url;
    bool m_post;
};

} // namespace

class AuthStepTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The services keep a plain pointer to the manager, so the manager is made first and, in
        // cleanup(), destroyed last.
        m_network = std::make_unique<QNetworkAccessManager>();
        m_services = std::make_unique<TestServices>();
        m_services->networkManager = m_network.get();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
    }

    void cleanup()
    {
        // Resetting an empty pointer does nothing, so this also holds for the test that has
        // already destroyed its server.
        m_server.reset();
        m_services.reset();
        m_network.reset();
    }

    void classifiesErrors_data()
    {
        // An answered error means an HTTP reply came back; a server-side one is the 5xx part of
        // those. Every serverSide row is therefore also answered, while a 404
        // (ContentNotFoundError) is answered but not server-side.
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("serverSide");
        QTest::newRow("no error") << QNetworkReply::NoError << false << false;
        QTest::newRow("host not found") << QNetworkReply::HostNotFoundError << false << false;
        QTest::newRow("connection refused") << QNetworkReply::ConnectionRefusedError << false << false;
        QTest::newRow("proxy authentication") << QNetworkReply::ProxyAuthenticationRequiredError << true << false;
        QTest::newRow("authentication required") << QNetworkReply::AuthenticationRequiredError << true << false;
        QTest::newRow("not found") << QNetworkReply::ContentNotFoundError << true << false;
        QTest::newRow("unknown content error") << QNetworkReply::UnknownContentError << true << false;
        QTest::newRow("protocol invalid operation") << QNetworkReply::ProtocolInvalidOperationError << true << false;
        QTest::newRow("protocol unknown") << QNetworkReply::ProtocolUnknownError << false << false;
        QTest::newRow("internal server error") << QNetworkReply::InternalServerError << true << true;
        QTest::newRow("not implemented") << QNetworkReply::OperationNotImplementedError << true << true;
        QTest::newRow("service unavailable") << QNetworkReply::ServiceUnavailableError << true << true;
        QTest::newRow("unknown server error") << QNetworkReply::UnknownServerError << true << true;
    }

    void classifiesErrors()
    {
        QFETCH(QNetworkReply::NetworkError, error);
        QTEST(AuthStep::isServerAnsweredError(error), "answered");
        QTEST(AuthStep::isServerSideNetworkError(error), "serverSide");
    }

    void reportsByHowTheServiceAnswered_data()
    {
        QTest::addColumn<QList<TestHttpReply>>("replies");
        QTest::addColumn<AccountTaskState>("state");
        QTest::addColumn<int>("storedError"); // the record's last network error afterwards
        const auto soft = AccountTaskState::FailedSoft;
        const auto offline = AccountTaskState::Offline;
        QTest::newRow("success") << QList{TestHttpReply::ok("{}")} << AccountTaskState::Working << 0;
        // A 401 or 404 is the service's own verdict, so the step fails softly and stores nothing;
        // the 5xx rows below go offline and keep the error.
        QTest::newRow("refused sign-in") << QList{TestHttpReply::withStatus(401, R"({"XErr": 1})")} << soft << 0;
        QTest::newRow("not found") << QList{TestHttpReply::withStatus(404)} << soft << 0;
        QTest::newRow("service unavailable") << QList{TestHttpReply::withStatus(503)} << offline
                                             << int(QNetworkReply::ServiceUnavailableError);
        // The stored number is Qt's enum value, not the HTTP status: a 500 is kept as 401 and the
        // 503 above as 403.
        QTest::newRow("internal server error") << QList{TestHttpReply::withStatus(500)} << offline
                                               << int(QNetworkReply::InternalServerError);
        // Two replies are queued for one perform(): the step has to get past the first without
        // reporting it, as the single finished() checked in the test shows.
        QTest::newRow("rate limited, then served") << QList{TestHttpReply::rateLimited("1"), TestHttpReply::ok("{}")}
                                                   << AccountTaskState::Working << 0;
    }

    void reportsByHowTheServiceAnswered()
    {
        QFETCH(QList<TestHttpReply>, replies);
        QFETCH(AccountTaskState, state);
        m_server->on("/service", replies);
        AccountRecord record;
        ProbeStep step(&record, m_server->url("/service"), true);
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        // wait() counts only emissions that arrive while it runs, so finished() has to come from
        // the event loop after perform() has returned.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), state);
        QTEST(int(record.lastNetworkError), "storedError");
        QCOMPARE(step.jobName, QString("ProbeStep"));

        const TestHttpRequest sent = m_server->requests("/service").constFirst();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.body, QByteArray(R"({"TokenType": "JWT"})"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // Read where it arrives, a sign-in answer may not grow past a few fields' worth; one that
    // does is the service's fault, not the network's, and the step never sees it.
    void answerPastItsSizeFailsSoftNamingIt()
    {
        // Two MiB of spaces and "{}" make 2097154 bytes, about twice the 1048576 named in the
        // message. Leading spaces are legal JSON, so size alone can be the reason for the failure.
        m_server->on("/service", TestHttpReply::ok(QByteArray(2 * 1024 * 1024, ' ') + "{}"));
        AccountRecord record;
        ProbeStep step(&record, m_server->url("/service"), true);
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::FailedSoft);
        QVERIFY2(finished.at(0).at(1).toString().contains(QStringLiteral("1048576 bytes")),
                 qPrintable(finished.at(0).at(1).toString()));
        QCOMPARE(int(record.lastNetworkError), 0);
        QVERIFY(step.receivedBody.isEmpty());
    }

    // Sends a GET, so the other branch of perform() is covered here. The body is compared byte for
    // byte, so the large XErr number is never parsed by this test.
    void failedReplyBodyReachesTheStep()
    {
        m_server->on("/service", TestHttpReply::withStatus(401, R"({"XErr": 2148916233})"));
        AccountRecord record;
        ProbeStep step(&record, m_server->url("/service"), false);
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_server->requests("/service").constFirst().method, QByteArray("GET"));
        QCOMPARE(step.receivedBody, QByteArray(R"({"XErr": 2148916233})"));
    }

    void unreachableServiceIsOffline()
    {
        // Taken while the server still runs; once it is destroyed nothing listens on that port and
        // the connection is refused.
        const QUrl closed = m_server->url("/service");
        m_server.reset();
        AccountRecord record;
        ProbeStep step(&record, closed, true);
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::Offline);
        QCOMPARE(record.lastNetworkError, QNetworkReply::ConnectionRefusedError);
    }

    void credentialsReachTheLogOnlyWhenSwitchedOnAndCensored()
    {
        QVERIFY(!authCredentialsCategory().isDebugEnabled());
        QVERIFY(authCredentialsCategory().isWarningEnabled());
        const QByteArray reply = R"({"username": "u", "access_token": "SECRET-ACCESS", "expires_in": 60})";
        AccountToken token;
        {
            // The block ends this capture before the next one starts: LogCapture keeps one current
            // instance, and its destructor puts the earlier message handler back.
            LogCapture log;
            QVERIFY(AuthParsers::readLauncherLoginResponse(reply, token));
            QVERIFY(log.linesWith("SECRET-ACCESS").isEmpty());
        }
        // Switched on, the reply shows, but still without its token.
        QLoggingCategory::setFilterRules("launcher.auth.credentials.debug=true");
        {
            LogCapture log;
            QVERIFY(AuthParsers::readLauncherLoginResponse(reply, token));
            const QStringList shown = log.linesWith("[launcher.auth.credentials]");
            QCOMPARE(shown.size(), 1);
            // No space follows the colon although the reply has one, so the log shows the JSON
            // written out again, not the raw bytes.
            QVERIFY(shown.constFirst().contains("\"username\":\"u\""));
            QVERIFY(shown.constFirst().contains("\"access_token\":\"<censored>\""));
            QVERIFY(log.linesWith("SECRET-ACCESS").isEmpty());
        }
        // Filter rules apply to the whole process, so the debug rule is taken back before the test
        // ends.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!authCredentialsCategory().isDebugEnabled());
    }

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
};

// Gives the tests a QCoreApplication, whose event loop the network replies and QSignalSpy::wait()
// need, without requiring a display.
QTEST_GUILESS_MAIN(AuthStepTest)
#include "AuthStepTest.moc"
