/*
 * Checks the step that trades an XSTS token for a Minecraft access token, against a local test
 * server. The data-driven test sets the server's answer, runs the step through runStep and
 * compares the reported state, the message and what the record then holds. A second test reads the
 * body of the request that was sent. Both start from the same prepared record.
 */
#include "minecraft/auth/steps/LauncherLoginStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/StepRunner.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Compared as the start of the message in all rows with an unregistered application.
const QString registrationRefused = QStringLiteral(
    "Veltrane Client signed into Microsoft and Xbox successfully, but Minecraft Services rejected Veltrane's "
    "application registration. The Veltrane Microsoft Client ID must be approved/allowlisted by Minecraft Services "
    "before accounts can finish signing in. This is a launcher developer registration issue, not a problem with your "
    "Minecraft account.");

} // namespace

class LauncherLoginStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    void reportsTheServiceAnswer_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<AccountTaskState>("state");
        QTest::addColumn<QString>("message"); // its start
        // The expected lastNetworkError of the record, where 0 means that no error was stored.
        QTest::addColumn<int>("storedError");
        const auto soft = AccountTaskState::FailedSoft;
        // The same body is served with 403, 401 and 500. The outcome must be the same each time,
        // so the body has to be looked at before the status: a plain 500 counts as Offline further
        // down.
        const QByteArray registration = "{\"path\":\"/launcher/login\",\"errorMessage\":\"INVALID APP REGISTRATION\"}";
        QTest::newRow("token") << TestHttpReply::ok("{\"username\":\"u\",\"access_token\":\"G\",\"expires_in\":86400}")
                               << AccountTaskState::Working << "Got Minecraft access token" << 0;
        QTest::newRow("app not registered, 403") << TestHttpReply::withStatus(403, registration) << soft
                                                 << registrationRefused << 0;
        QTest::newRow("app not registered, 401") << TestHttpReply::withStatus(401, registration) << soft
                                                 << registrationRefused << 0;
        QTest::newRow("app not registered, 500") << TestHttpReply::withStatus(500, registration) << soft
                                                 << registrationRefused << 0;
        QTest::newRow("refused") << TestHttpReply::withStatus(401, "{}") << soft
                                 << "Failed to get Minecraft access token: " << 0;
        // An empty 500 is the one row that stores a network error. It is reported as Offline and
        // not as a refusal, unlike the 401 above.
        QTest::newRow("service down") << TestHttpReply::withStatus(500) << AccountTaskState::Offline
                                      << "Failed to get Minecraft access token: "
                                      << int(QNetworkReply::InternalServerError);
        QTest::newRow("rate limited, then served")
            << TestHttpReply::rateLimited("1") << AccountTaskState::Working << "Got Minecraft access token" << 0;
        // The number is sent as a JSON string here, and the step must reject it rather than
        // convert it.
        QTest::newRow("expiry as text") << TestHttpReply::ok("{\"username\":\"u\",\"access_token\":\"G\",\"expires_in\":\"86400\"}")
                                        << soft << "Failed to parse the Minecraft access token response." << 0;
    }

    void reportsTheServiceAnswer()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(AccountTaskState, state);
        QFETCH(QString, message);
        // A row holds a single reply, so the good answer that follows the rate limit is added
        // here. The row's name is the link: renaming the row means changing this comparison too.
        if (QTest::currentDataTag() == QByteArray("rate limited, then served"))
            m_env->fake.server().on("/launcher/login", QList{reply, TestHttpReply::ok("{\"username\":\"u\",\"access_token\":\"G\",\"expires_in\":86400}")});
        else
            m_env->fake.server().on("/launcher/login", reply);
        AccountRecord record = xstsRecord();
        LauncherLoginStep step(&record);
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.reports, 1);
        QCOMPARE(outcome.state, state);
        QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
        QTEST(int(record.lastNetworkError), "storedError");
        if (state == AccountTaskState::Working) {
            QCOMPARE(record.gameToken.token, QString("G"));
            QCOMPARE(record.gameToken.validity, TokenValidity::Certain);
            // The expiry must be counted from the issue time: an expires_in of 86400 puts notAfter
            // exactly 86400 seconds after issueInstant.
            QCOMPARE(record.gameToken.issueInstant.secsTo(record.gameToken.notAfter), 86400);
        }
    }

    void sendsTheXstsTokenWithItsUserHash()
    {
        AccountRecord record = xstsRecord();
        LauncherLoginStep step(&record);
        // The outcome is ignored and no answer is set up, since only the request matters here.
        runStep(step);
        const QJsonObject body =
            QJsonDocument::fromJson(m_env->fake.server().requests("/launcher/login").constFirst().body).object();
        // The user hash stands between "x=" and the semicolon, and the token follows it. Here the
        // hash "uhs-xsts" and the token "xsts token" give "XBL3.0 x=uhs-xsts;xsts token".
        QCOMPARE(body, (QJsonObject{{"xtoken", "XBL3.0 x=uhs-xsts;xsts token"}, {"platform", "PC_LAUNCHER"}}));
    }

private:
    // The two tokens carry different user hashes on purpose: a step that took the hash from the
    // user token would send "uhs-user" and fail the body comparison.
    static AccountRecord xstsRecord()
    {
        AccountRecord record;
        record.userToken.token = "user token";
        record.userToken.extra = {{"uhs", "uhs-user"}};
        record.xstsToken.token = "xsts token";
        record.xstsToken.extra = {{"uhs", "uhs-xsts"}};
        return record;
    }
};

QTEST_GUILESS_MAIN(LauncherLoginStepTest)
#include "LauncherLoginStepTest.moc"
