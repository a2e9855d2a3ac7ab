/*
 * Checks how MinecraftProfileStep turns the answer of the profile service into a state, a message
 * and a stored profile. Each row scripts one answer, runStep() runs the step and collects its
 * outcome, and the request the server kept is then checked for its method and headers.
 */
#include "minecraft/auth/steps/MinecraftProfileStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/StepRunner.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QTest>

class MinecraftProfileStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    void readsTheProfile_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<AccountTaskState>("state");
        QTest::addColumn<QString>("message"); // its start
        QTest::addColumn<QString>("profileId"); // afterwards
        QTest::newRow("profile") << TestHttpReply::ok(fakeProfile()) << AccountTaskState::Working
                                 << "Got Minecraft profile" << FakeLoginServices::profileId;
        // An account without a profile is a valid result, so 404 lets the login go on and only
        // empties the stored id.
        QTest::newRow("no profile") << TestHttpReply::withStatus(404, "{\"error\":\"NOT_FOUND\"}")
                                    << AccountTaskState::Working << "Account has no Minecraft profile." << "";
        // When the request is refused or the service is down, the profile known from before stays
        // in place. Only the state tells the two cases apart.
        QTest::newRow("token refused") << TestHttpReply::withStatus(401) << AccountTaskState::FailedSoft
                                       << "Minecraft Java profile acquisition failed: " << "earlier";
        QTest::newRow("service unavailable") << TestHttpReply::withStatus(503) << AccountTaskState::Offline
                                             << "Minecraft Java profile acquisition failed: " << "earlier";
        // The status is 200 but the JSON breaks off. Unlike after a failed request, the earlier id
        // is gone afterwards.
        QTest::newRow("not json") << TestHttpReply::ok("{\"id\":") << AccountTaskState::FailedSoft
                                  << "Minecraft Java profile response could not be parsed" << "";
    }

    void readsTheProfile()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, message);
        m_env->fake.server().on("/minecraft/profile", reply);
        AccountRecord record;
        record.gameToken.token = "game token";
        // A value that no reply contains, so a kept id can be told from a cleared or a newly read
        // one.
        record.profile.id = "earlier";
        record.profile.name = "Alex";
        MinecraftProfileStep step(&record);
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.reports, 1);
        QTEST(outcome.state, "state");
        // Only the start is compared, because the failure messages may go on with details of the
        // error.
        QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
        QTEST(record.profile.id, "profileId");
        const TestHttpRequest request = m_env->fake.server().requests("/minecraft/profile").constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer game token"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

private:
    // Uses a fake of its own because Qt Test calls the _data function before init(), when m_env
    // does not exist yet.
    static QByteArray fakeProfile() { return FakeLoginServices().profileReply(); }
};

QTEST_GUILESS_MAIN(MinecraftProfileStepTest)
#include "MinecraftProfileStepTest.moc"
