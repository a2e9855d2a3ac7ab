/*
 * Runs a ProfileSetupDialog against a local fake server and checks both of its requests: the name
 * check that follows typing, and the profile creation that follows OK. init builds the
 * environment, the account with its token and the dialog, in that order; the tests then type into
 * the name field, wait for nameState to change and compare the widgets with the requests the
 * server received. Creation can be tested only after a name has become Available, which
 * reachAvailable takes care of. Answers arrive through the event loop, so the tests wait for them
 * with the QTRY macros or a signal spy.
 */
#include "ui/dialogs/accounts/ProfileSetupDialog.h"

#include "tests/common/LogCapture.h"
#include "tests/minecraft/auth/LoginTestEnvironment.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

// Lets NameState be a column type for addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ProfileSetupDialog::NameState)

namespace {

// init puts this token into the account. The requests must carry it after "Bearer ", and
// tokenIsNeverShownOrLogged searches the label and the log for this exact text.
const QString gameToken = QStringLiteral("GAME-TOKEN-FOR-PROFILE");

// Used both to register replies and to count requests: "abc" gives
// "/minecraft/profile/name/abc/available".
QString availabilityPath(const QString &name)
{
    return QStringLiteral("/minecraft/profile/name/%1/available").arg(name);
}

// The status goes into the JSON text unescaped, so it must hold no quote or backslash. AVAILABLE
// gives {"status":"AVAILABLE"}.
TestHttpReply statusReply(const QByteArray &status)
{
    return TestHttpReply::ok(R"({"status":")" + status + R"("})");
}

} // namespace

class ProfileSetupDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<LoginTestEnvironment>();
        QVERIFY(m_env->isValid());
        m_account = makeShared<MinecraftAccount>();
        m_account->accountData().gameToken.token = gameToken;
        m_dialog = std::make_unique<ProfileSetupDialog>(m_account);
        // A short pause keeps the tests quick. keyClicks sends its keys without a delay between
        // them, so a whole name still leads to a single check.
        m_dialog->setCheckDelay(std::chrono::milliseconds(20));
        // The dialog owns the widgets found here, so these pointers hold only until cleanup
        // destroys it; the next init looks them up again.
        m_edit = m_dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"));
        m_error = m_dialog->findChild<QLabel *>(QStringLiteral("errorLabel"));
        auto *buttons = m_dialog->findChild<QDialogButtonBox *>();
        QVERIFY(m_edit && m_error && buttons);
        m_ok = buttons->button(QDialogButtonBox::Ok);
        m_cancel = buttons->button(QDialogButtonBox::Cancel);
        QVERIFY(!m_ok->isEnabled());
    }

    void cleanup()
    {
        // The reverse of the order in init: the dialog uses the account and sends its requests to
        // the environment's server, so it goes first.
        m_dialog.reset();
        m_account.reset();
        m_env.reset();
    }

    void tooShortNameIsNotChecked()
    {
        QTest::keyClicks(m_edit, QStringLiteral("ab"));
        QCOMPARE(m_dialog->nameState(), ProfileSetupDialog::NameState::Unset);
        QVERIFY(!m_error->isHidden());
        QCOMPARE(m_error->text(), QStringLiteral("Name is too short - must be between 3 and 16 characters long."));
        QVERIFY(!m_ok->isEnabled());
        QTest::keyClicks(m_edit, QStringLiteral("c"));
        // The third letter reaches the minimum length. The state is Waiting at once, before the
        // pause has passed and a request has gone out.
        QCOMPARE(m_dialog->nameState(), ProfileSetupDialog::NameState::Waiting);
        // This test registers no reply of its own; only the arrival of the request matters.
        QTRY_COMPARE(m_env->fake.server().hits(availabilityPath("abc")), 1);
    }

    void availabilityAnswers_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<ProfileSetupDialog::NameState>("state");
        QTest::addColumn<QString>("message"); // empty: none shown
        using State = ProfileSetupDialog::NameState;
        QTest::newRow("available") << statusReply("AVAILABLE") << State::Available << QString();
        QTest::newRow("duplicate") << statusReply("DUPLICATE") << State::Rejected
                                   << "Minecraft profile with name Steve_42 already exists.";
        QTest::newRow("not allowed") << statusReply("NOT_ALLOWED") << State::Rejected
                                     << "The name Steve_42 is not allowed.";
        // A status that is missing and one that is not a string are both reported as INVALID.
        QTest::newRow("status missing") << TestHttpReply::ok("{}") << State::Failed
                                        << "Unhandled profile name status: INVALID";
        QTest::newRow("status not text") << TestHttpReply::ok(R"({"status":1})") << State::Failed
                                         << "Unhandled profile name status: INVALID";
        // Statuses are matched by case, and an unknown one is repeated in the message as it came.
        QTest::newRow("status in lower case") << statusReply("available") << State::Failed
                                              << "Unhandled profile name status: available";
        QTest::newRow("not JSON") << TestHttpReply::ok("<html>") << State::Failed
                                  << "Unhandled profile name status: ";
        QTest::newRow("unauthorized") << TestHttpReply::withStatus(401) << State::Failed
                                      << "Failed to check name availability.";
        // The body alone would make the name available; the HTTP error must win over it.
        QTest::newRow("server error") << TestHttpReply::withStatus(500, R"({"status":"AVAILABLE"})")
                                      << State::Failed << "Failed to check name availability.";
    }

    void availabilityAnswers()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(ProfileSetupDialog::NameState, state);
        QFETCH(QString, message);
        // Registered before the typing, because the check starts by itself once the pause is over.
        m_env->fake.server().on(availabilityPath("Steve_42"), reply);
        QTest::keyClicks(m_edit, QStringLiteral("Steve_42"));
        // Typing a long enough name sets Waiting straight away, so any other state here is the
        // outcome of the check.
        QTRY_VERIFY(m_dialog->nameState() != ProfileSetupDialog::NameState::Waiting);
        QCOMPARE(m_dialog->nameState(), state);
        QCOMPARE(m_ok->isEnabled(), state == ProfileSetupDialog::NameState::Available);
        QCOMPARE(m_error->isHidden(), message.isEmpty());
        // Only the start is compared, so the label may go on after it with more detail.
        if (!message.isEmpty())
            QVERIFY2(m_error->text().startsWith(message), qPrintable(m_error->text()));

        // Only the name left after the pause was checked, with the account's token.
        const QList<TestHttpRequest> requests = m_env->fake.server().requests();
        // A check of a half-typed name such as "Steve" would make this 2.
        QCOMPARE(requests.size(), 1);
        const TestHttpRequest &check = requests.first();
        QCOMPARE(check.method, QByteArray("GET"));
        QCOMPARE(check.path, availabilityPath("Steve_42"));
        QCOMPARE(check.header("Authorization"), "Bearer " + gameToken.toUtf8());
        QCOMPARE(check.header("Accept"), QByteArray("application/json"));
        QCOMPARE(check.header("Content-Type"), QByteArray("application/json"));
    }

    // An answer that comes after the user typed on describes a name no longer shown.
    void nameTypedDuringACheckIsCheckedAgain()
    {
        TestHttpServer &server = m_env->fake.server();
        // The stalled reply is held until releaseStalled, which keeps the first check running
        // while the rest of the name is typed.
        server.on(availabilityPath("Steve"), statusReply("AVAILABLE").stalled());
        server.on(availabilityPath("Steve_2"), statusReply("DUPLICATE"));
        QTest::keyClicks(m_edit, QStringLiteral("Steve"));
        QTRY_COMPARE(server.hits(availabilityPath("Steve")), 1);
        QTest::keyClicks(m_edit, QStringLiteral("_2"));
        auto *timer = m_dialog->findChild<QTimer *>(QStringLiteral("checkTimer"));
        QVERIFY(timer);
        QTRY_VERIFY(!timer->isActive()); // its turn came while the first check ran
        server.releaseStalled();
        // The second request goes out only after the first answer is in. Had AVAILABLE for "Steve"
        // been applied to "Steve_2", the state would not end as Rejected.
        QTRY_COMPARE(server.hits(availabilityPath("Steve_2")), 1);
        QTRY_COMPARE(m_dialog->nameState(), ProfileSetupDialog::NameState::Rejected);
        QCOMPARE(m_error->text(), QStringLiteral("Minecraft profile with name Steve_2 already exists."));
        QVERIFY(!m_ok->isEnabled());
    }

    // Shortening the name below the rule while a check is queued: nothing gets checked or enabled.
    void queuedCheckIsDroppedWhenTheNameBecomesTooShort()
    {
        // Longer than in init, so that the check of "abc" is still queued when Backspace turns the
        // name into "ab".
        m_dialog->setCheckDelay(std::chrono::milliseconds(200));
        m_env->fake.server().on(availabilityPath("abc"), statusReply("AVAILABLE"));
        QTest::keyClicks(m_edit, QStringLiteral("abc"));
        QTest::keyClick(m_edit, Qt::Key_Backspace);
        auto *timer = m_dialog->findChild<QTimer *>(QStringLiteral("checkTimer"));
        QVERIFY(timer);
        // The stopped timer is what proves the drop. The hit count below is read without waiting,
        // so it could be 0 with a check still queued.
        QVERIFY(!timer->isActive());
        QCOMPARE(m_dialog->nameState(), ProfileSetupDialog::NameState::Unset);
        QCOMPARE(m_env->fake.server().hits(availabilityPath("abc")), 0);
    }

    void creationAnswers_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("shown"); // lines the error label holds
        QTest::newRow("created") << TestHttpReply::ok(R"({"id":"0123456789abcdef0123456789abcdef","name":"Steve_42"})")
                                 << true << QStringList();
        // With path, error and errorMessage all present, each gets a line of its own. The markup
        // in the message must appear as the characters it is made of.
        QTest::newRow("service error as JSON")
            << TestHttpReply::withStatus(
                   403, R"({"path":"/minecraft/profile","error":"FORBIDDEN","errorMessage":"<a href='https://x.example'>Name taken</a>"})")
            << false
            << QStringList{"The server responded with the following error:", "HTTP Status: 403",
                           "Path: /minecraft/profile", "Error: FORBIDDEN",
                           "Message: <a href='https://x.example'>Name taken</a>"};
        QTest::newRow("service error not JSON")
            << TestHttpReply::withStatus(400, "Bad <b>request</b>") << false
            << QStringList{"HTTP Status: 400", "Log:", "Bad <b>request</b>"};
        // Valid JSON, but without path and errorMessage: it is shown raw under "Log:", just like a
        // body that is not JSON.
        QTest::newRow("service error with missing keys")
            << TestHttpReply::withStatus(400, R"({"error":"CONSTRAINT_VIOLATION"})") << false
            << QStringList{"HTTP Status: 400", "Log:", R"({"error":"CONSTRAINT_VIOLATION"})"};
        QTest::newRow("empty error body") << TestHttpReply::withStatus(500) << false
                                          << QStringList{"HTTP Status: 500", "Log:"};
        // Only the heading is asked for here; unlike the other failures, this row expects no HTTP
        // status line.
        QTest::newRow("no reply") << TestHttpReply::ok().cutAfter(0).lengthClaim(10) << false
                                  << QStringList{"The server responded with the following error:"};
    }

    void creationAnswers()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, shown);
        // OK stays disabled until the name is Available, so a click before this would do nothing.
        reachAvailable(QStringLiteral("Steve_42"));
        m_env->fake.server().on(QStringLiteral("/minecraft/profile"), reply);
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        m_ok->click();
        // Checked right after the click, before any answer can be handled: Cancel is blocked while
        // the request runs.
        QVERIFY(!m_cancel->isEnabled());
        m_ok->click(); // a second OK while the first runs sends nothing more
        if (accepted) {
            // wait() sees only signals sent after it starts. That is enough here, as the reply
            // needs the event loop, which runs again only inside wait().
            QVERIFY(finished.wait(10000));
            QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
            // The launch that asked goes on with the account as the services now know it.
            QCOMPARE(m_account->profileName(), QStringLiteral("Steve_42"));
            QCOMPARE(m_account->profileId(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        } else {
            QVERIFY(m_account->profileId().isEmpty());
            // Cancel becoming enabled again marks the end of the failed request, as the dialog
            // stays open and sends no finished signal.
            QTRY_VERIFY_WITH_TIMEOUT(m_cancel->isEnabled(), 10000);
            QCOMPARE(finished.count(), 0);
            QVERIFY(!m_error->isHidden());
            // With rich text, QLabel would render the tags in the service's message and make a
            // link of it.
            QCOMPARE(m_error->textFormat(), Qt::PlainText);
            // Whole lines are looked up, so each expected line must match exactly, while extra
            // lines and their order are not checked.
            const QStringList lines = m_error->text().split('\n');
            for (const QString &line : shown)
                QVERIFY2(lines.contains(line), qPrintable(m_error->text()));
            // The name stays available: the user may try again.
            QVERIFY(m_ok->isEnabled());
        }
        // Picks the requests by path, which leaves out the earlier name check. One entry shows
        // that the second click sent nothing.
        const QList<TestHttpRequest> posts = m_env->fake.server().requests(QStringLiteral("/minecraft/profile"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().method, QByteArray("POST"));
        QCOMPARE(posts.first().body, QByteArray(R"({"profileName":"Steve_42"})"));
        QCOMPARE(posts.first().header("Authorization"), "Bearer " + gameToken.toUtf8());
        QCOMPARE(posts.first().header("Content-Type"), QByteArray("application/json"));
    }

    void unreachableServiceIsAFailure()
    {
        reachAvailable(QStringLiteral("Steve_42"));
        // Listening briefly gets a free port from the system. Once the socket is closed, a
        // connection to that port should be refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // Changed only now because the name check in reachAvailable needs the fake server.
        m_env->services.login.minecraftServicesBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        m_ok->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_cancel->isEnabled(), 10000);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!m_error->isHidden());
        QVERIFY(!m_error->text().isEmpty());
    }

    void tokenIsNeverShownOrLogged()
    {
        // Made before the first request, so that the name check is captured as well as the
        // creation.
        LogCapture log;
        // This body lacks path and errorMessage, the case in which the label shows the raw answer.
        m_env->fake.server().on(QStringLiteral("/minecraft/profile"),
                                TestHttpReply::withStatus(401, R"({"error":"UNAUTHORIZED"})"));
        reachAvailable(QStringLiteral("Steve_42"));
        m_ok->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_cancel->isEnabled(), 10000);
        QVERIFY(!m_error->text().contains(gameToken));
        // On failure the message lists the log lines that hold the token.
        QVERIFY2(log.lines().filter(gameToken).isEmpty(), qPrintable(log.lines().filter(gameToken).join('\n')));
    }

private:
    // Brings the dialog to the state in which OK can be clicked. A failed wait returns only from
    // this helper: the test is marked as failed, but the caller runs on.
    void reachAvailable(const QString &name)
    {
        m_env->fake.server().on(availabilityPath(name), statusReply("AVAILABLE"));
        QTest::keyClicks(m_edit, name);
        QTRY_COMPARE(m_dialog->nameState(), ProfileSetupDialog::NameState::Available);
    }

    // Members are destroyed from the last to the first, so even without cleanup the dialog would
    // go before the account and the environment.
    std::unique_ptr<LoginTestEnvironment> m_env;
    MinecraftAccount::Ptr m_account;
    std::unique_ptr<ProfileSetupDialog> m_dialog;
    QLineEdit *m_edit = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

QTEST_MAIN(ProfileSetupDialogTest)
#include "ProfileSetupDialogTest.moc"
