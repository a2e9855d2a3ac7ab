/*
 * Drives the device code sign-in against a local fake server, with the step's seconds shrunk to
 * milliseconds so that long waits pass quickly. A test first scripts the fake with the code's
 * lifetime, the poll interval and the poll answers, then builds the step on an AccountRecord,
 * attaches signal spies and only then calls perform(). The outcome is read from the finished
 * signal, from the record and from the requests the server kept.
 */
#include "minecraft/auth/steps/MSADeviceCodeStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString tokenPath = QStringLiteral("/consumers/oauth2/v2.0/token");
const QString devicePath = QStringLiteral("/consumers/oauth2/v2.0/devicecode");

// Builds a refusal as the token endpoint sends it: status 400 with a JSON body. Without a
// description the key is left out altogether, so the step has only the error code to report.
TestHttpReply pollError(const QString &error, const QString &description = {})
{
    QJsonObject body{{"error", error}};
    if (!description.isEmpty())
        body.insert("error_description", description);
    return TestHttpReply::withStatus(400, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The expires_in of 3600 comes back in pollsUntilTheUserHasSignedIn() as the distance between
// issueInstant and notAfter.
TestHttpReply granted()
{
    const QJsonObject body{{"token_type", "Bearer"},
                           {"scope", "XboxLive.signin"},
                           {"expires_in", 3600},
                           {"access_token", FakeLoginServices::msaAccess},
                           {"refresh_token", FakeLoginServices::msaRefresh}};
    return TestHttpReply::ok(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

class MSADeviceCodeStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by name before every test function and data row. It hides the base
    // class slot, which therefore has to be called by hand, and first, because m_env is null until
    // then.
    void init()
    {
        LoginStepTestCase::init();
        // A poll that hangs is given up after 50 "seconds" of a millisecond each.
        m_env->settings->setValue("RequestTimeout", 50);
    }

    void pollsUntilTheUserHasSignedIn()
    {
        // The code lives for 900 seconds and asks to be polled every 3. With a second of 1 ms,
        // three intervals take about 9 ms, far below the 5000 ms allowed for the result.
        m_env->fake.setDeviceCodeTimes(900, 3);
        m_env->fake.setDevicePolls({pollError("authorization_pending"), pollError("authorization_pending"), granted()});
        AccountRecord record;
        MSADeviceCodeStep step(&record);
        step.setSecondLength(std::chrono::milliseconds(1));
        QSignalSpy code(&step, &MSADeviceCodeStep::authorizeWithBrowser);
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::Working);
        QCOMPARE(finished.at(0).at(1).toString(), QString("Got MSA token"));
        QCOMPARE(code.count(), 1);
        QCOMPARE(code.at(0).at(1).toString(), FakeLoginServices::userCode);
        QCOMPARE(step.pollInterval(), 3);
        QCOMPARE(record.msaClientId, FakeLoginServices::clientId);
        QCOMPARE(record.msaToken.token, FakeLoginServices::msaAccess);
        QCOMPARE(record.msaToken.refreshToken, FakeLoginServices::msaRefresh);
        QCOMPARE(record.msaToken.issueInstant.secsTo(record.msaToken.notAfter), 3600);

        const TestHttpRequest request = m_env->fake.server().requests(devicePath).constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // The body is compared byte for byte, so the order of the fields matters, as does writing
        // the space between the scopes as %20 rather than a plus sign.
        QCOMPARE(request.body, "client_id=" + FakeLoginServices::clientId.toUtf8() +
                                   "&scope=XboxLive.SignIn%20XboxLive.offline_access");
        const QList<TestHttpRequest> polls = m_env->fake.server().requests(tokenPath);
        QCOMPARE(polls.size(), 3);
        for (const TestHttpRequest &poll : polls) {
            QCOMPARE(poll.method, QByteArray("POST"));
            QCOMPARE(poll.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            // The closing 1 marks the first code the fake handed out. When a code is replaced the
            // number goes up, which is how expiringCodeIsReplaced() tells the two apart.
            QCOMPARE(poll.body, "client_id=" + FakeLoginServices::clientId.toUtf8() +
                                    "&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code"
                                    "&device_code=" + FakeLoginServices::deviceCode.toUtf8() + "1");
        }
    }

    void pollIntervalGrowsWhenAsked()
    {
        // Three slow-downs, then a poll that times out, then the token.
        m_env->fake.setDeviceCodeTimes(900, 0);
        // The stalled grant is held back by the server, so it must end in a timeout and not in a
        // token; the step then polls once more, which makes five hits. Even waits of 5, 10, 15, 20
        // and 40 seconds plus the timeout of 50 add up to only 140, well within the code's 900.
        m_env->fake.setDevicePolls({pollError("slow_down"), pollError("slow_down"), pollError("slow_down"),
                                    granted().stalled(), granted()});
        AccountRecord record;
        MSADeviceCodeStep step(&record);
        step.setSecondLength(std::chrono::milliseconds(1));
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::Working);
        // 5 at first ("interval" 0 changes nothing), 10, 15, 20, then doubled.
        QCOMPARE(step.pollInterval(), 40);
        QCOMPARE(m_env->fake.server().hits(tokenPath), 5);
    }

    void expiringCodeIsReplaced()
    {
        // With a second of 20 ms this code lasts 600 ms and is polled every 100 ms. No poll
        // answers are scripted, so the sign-in stays open until the code runs out.
        m_env->fake.setDeviceCodeTimes(30, 5);
        AccountRecord record;
        MSADeviceCodeStep step(&record);
        step.setSecondLength(std::chrono::milliseconds(20));
        QSignalSpy code(&step, &MSADeviceCodeStep::authorizeWithBrowser);
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        // The signal has to come a second time, as the user must be shown the new code to type in.
        QTRY_COMPARE_WITH_TIMEOUT(code.count(), 2, 5000);
        // The new code is polled with from then on.
        QTRY_VERIFY_WITH_TIMEOUT(m_env->fake.server().requests(tokenPath).constLast().body.endsWith("SECRET2"), 5000);
        const int polls = m_env->fake.server().hits(tokenPath);
        // A life of 30 seconds leaves room for about six polls 5 seconds apart, and the new code
        // adds one more. The lower bound allows for timers that run late on a busy machine.
        QVERIFY2(polls >= 3 && polls <= 7, qPrintable(QString::number(polls)));
        step.abort();
        const int afterAbort = m_env->fake.server().hits(tokenPath);
        // The wait of 100 ms is as long as one poll interval, so a timer that survived abort()
        // would show up as another hit. An aborted step also reports nothing, neither success nor
        // failure.
        QTest::qWait(100);
        QCOMPARE(m_env->fake.server().hits(tokenPath), afterAbort);
        QCOMPARE(finished.count(), 0);
    }

    void codeExpiringDuringAPollFailsHard()
    {
        // The request timeout has to outlast the code. With the 50 set in init(), a poll sent at
        // second 5 would be given up at 55, before the code expires at 60, and the expiry would
        // not strike during a poll.
        m_env->settings->setValue("RequestTimeout", 100000);
        m_env->fake.setDeviceCodeTimes(60, 5);
        m_env->fake.setDevicePolls({granted().stalled()});
        AccountRecord record;
        MSADeviceCodeStep step(&record);
        step.setSecondLength(std::chrono::milliseconds(2));
        QSignalSpy finished(&step, &AuthStep::finished);
        // This must be set up before the warning is logged. Qt Test also fails the function if the
        // message does not turn up, so the warning itself is checked here.
        QTest::ignoreMessage(QtWarningMsg, "The device code expired before the sign-in was completed");
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::FailedHard);
        QCOMPARE(finished.at(0).at(1).toString(), QString("The code expired before the sign-in was completed. "
                                                          "Please sign in again."));
        // The held grant arrives after the failure was reported. It must neither cause a second
        // report nor put a token into the record.
        m_env->fake.server().releaseStalled();
        QVERIFY(!finished.wait(100));
        QVERIFY(record.msaToken.token.isEmpty());
    }

    void refusalsFailHard_data()
    {
        QTest::addColumn<TestHttpReply>("deviceReply"); // status 0: the fake's own answer
        QTest::addColumn<TestHttpReply>("pollReply");
        QTest::addColumn<QString>("message");
        const TestHttpReply fake = TestHttpReply::withStatus(0);
        // The %1 stands for the address of the device code request, which is known only once the
        // server runs; Qt puts that address into its error text.
        QTest::newRow("code refused") << TestHttpReply::withStatus(400, "{\"error\":\"invalid_client\"}") << granted()
                                      << "Device authorization failed: Error transferring %1 - server replied: Bad Request";
        QTest::newRow("code answer with error") << TestHttpReply::ok("{\"error\":\"bad\",\"error_description\":\"Nope.\"}")
                                                << granted() << "Device authorization failed: Nope.";
        // The answer has everything but device_code. One absent field is enough to refuse it,
        // since there would be nothing to poll with.
        QTest::newRow("code answer without code")
            << TestHttpReply::ok("{\"user_code\":\"A\",\"verification_uri\":\"https://x.example\",\"expires_in\":900}")
            << granted() << "Device authorization failed: required fields missing";
        QTest::newRow("code answer not json") << TestHttpReply::ok("<html>") << granted()
                                              << "Device authorization failed: required fields missing";
        // The lifetime is the string "900" instead of a number. It is not converted but treated
        // like an absent field.
        QTest::newRow("lifetime mistyped")
            << TestHttpReply::ok("{\"device_code\":\"D\",\"user_code\":\"A\",\"verification_uri\":\"https://x.example\",\"expires_in\":\"900\"}")
            << granted() << "Device authorization failed: required fields missing";
        // The description is preferred for the message when there is one; the next row has none
        // and falls back to the error code.
        QTest::newRow("code expired") << fake << pollError("expired_token", "The code has expired.")
                                      << "Device Access failed: The code has expired.";
        QTest::newRow("user declined") << fake << pollError("authorization_declined")
                                       << "Device Access failed: authorization_declined";
    }

    void refusalsFailHard()
    {
        QFETCH(TestHttpReply, deviceReply);
        QFETCH(TestHttpReply, pollReply);
        QFETCH(QString, message);
        if (deviceReply.status != 0)
            m_env->fake.server().on(devicePath, deviceReply);
        m_env->fake.setDeviceCodeTimes(900, 1);
        m_env->fake.setDevicePolls({pollReply});
        AccountRecord record;
        MSADeviceCodeStep step(&record);
        step.setSecondLength(std::chrono::milliseconds(1));
        QSignalSpy finished(&step, &AuthStep::finished);
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::FailedHard);
        // Only the "code refused" row has a place for the address; the other texts pass through
        // arg() unchanged.
        QCOMPARE(finished.at(0).at(1).toString(), message.arg(m_env->fake.server().url(devicePath).toString()));
        QVERIFY(!finished.wait(50));
        QVERIFY(record.msaToken.token.isEmpty());
    }
};

// The tests open no window, so a core application is enough. The .moc file has to be included
// below because a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(MSADeviceCodeStepTest)
#include "MSADeviceCodeStepTest.moc"
