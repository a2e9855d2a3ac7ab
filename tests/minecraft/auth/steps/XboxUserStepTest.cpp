/*
 * Runs XboxUserStep against a scripted HTTP server and checks both what the step reports and what
 * it leaves in the AccountRecord it was given. A table pairs each reply of the
 * "/user/authenticate" address with the expected task state, the start of the message and whether
 * a token is stored. A second test reads the request back from the server to check the body that
 * was sent. The reply has to be registered before the step runs, since the run makes the request.
 */
#include "minecraft/auth/steps/XboxUserStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/StepRunner.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QTest>
#include <QJsonDocument>
#include <QJsonObject>

class XboxUserStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    void reportsTheServiceAnswer_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<AccountTaskState>("state");
        QTest::addColumn<QString>("message"); // its start
        QTest::addColumn<bool>("tokenStored");
        QTest::newRow("token") << TestHttpReply::ok(FakeLoginServices::xboxTokenReply("U", "uhs-1"))
                               << AccountTaskState::Working << "Got Xbox user token" << true;
        QTest::newRow("refused") << TestHttpReply::withStatus(400) << AccountTaskState::FailedSoft
                                 << "Xbox user authentication failed: Error transferring" << false;
        QTest::newRow("service unavailable") << TestHttpReply::withStatus(503) << AccountTaskState::Offline
                                             << "Xbox user authentication failed: " << false;
        // The reply is valid JSON with a token, but renaming "uhs" leaves no user hash to find, so
        // the whole answer has to be refused.
        QTest::newRow("no user hash") << TestHttpReply::ok(FakeLoginServices::xboxTokenReply("U", "").replace("uhs", "xid"))
                                      << AccountTaskState::FailedSoft
                                      << "Xbox user authentication response could not be understood." << false;
        QTest::newRow("not json") << TestHttpReply::ok("<html>") << AccountTaskState::FailedSoft
                                  << "Xbox user authentication response could not be understood." << false;
    }

    void reportsTheServiceAnswer()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, tokenStored);
        m_env->fake.server().on("/user/authenticate", reply);
        AccountRecord record;
        record.msaToken.token = "msa";
        // An earlier token is in place so that a failed step can be seen to leave it alone. With
        // an empty record, "not stored" and "erased" would look the same.
        record.userToken.token = "earlier";
        XboxUserStep step(&record);
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.reports, 1);
        QTEST(outcome.state, "state");
        // The table holds the start of the message, because the text of the transport error may
        // follow it.
        QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
        QCOMPARE(record.userToken.token, tokenStored ? QString("U") : QString("earlier"));
        if (tokenStored) {
            QCOMPARE(record.userToken.extra.value("uhs").toString(), QString("uhs-1"));
            QCOMPARE(record.userToken.validity, TokenValidity::Certain);
            QVERIFY(record.userToken.refreshToken.isEmpty());
        }
    }

    void ticketIsEscapedInTheBody()
    {
        // A token is put into the body as a JSON string, whatever characters it holds.
        AccountRecord record;
        // The ticket is a"b\c once the C++ escapes are read. Pasted unescaped into the body, its
        // quote would end the JSON string early, parsing would give an empty object and the
        // comparison below would fail.
        record.msaToken.token = "a\"b\\c";
        XboxUserStep step(&record);
        runStep(step);
        const QJsonObject body = QJsonDocument::fromJson(m_env->fake.server().requests("/user/authenticate").constFirst().body).object();
        QCOMPARE(body.value("Properties").toObject().value("RpsTicket").toString(), QString("d=a\"b\\c"));
    }
};

QTEST_GUILESS_MAIN(XboxUserStepTest)
#include "XboxUserStepTest.moc"
