/*
 * Runs the skin download against a local test server and checks that its result never stops a
 * login. Each test builds a record, lets runStep perform the step, and then looks at the outcome,
 * the stored skin data and the requests the server received.
 */
#include "minecraft/auth/steps/GetSkinStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/StepRunner.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QTest>

class GetSkinStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    // Every row expects the state Working and the same message; only the stored data tells success
    // from failure.
    void missingSkinNeverFails_data()
    {
        QTest::addColumn<QList<TestHttpReply>>("replies");
        QTest::addColumn<bool>("stored");
        QTest::newRow("served") << QList{TestHttpReply::ok("PNG")} << true;
        QTest::newRow("rate limited, then served") << QList{TestHttpReply::rateLimited("1"), TestHttpReply::ok("PNG")}
                                                   << true;
        QTest::newRow("gone") << QList{TestHttpReply::withStatus(404)} << false;
        QTest::newRow("host failing") << QList{TestHttpReply::withStatus(500)} << false;
    }

    void missingSkinNeverFails()
    {
        QFETCH(QList<TestHttpReply>, replies);
        QFETCH(bool, stored);
        m_env->fake.server().on("/texture/abc", replies);
        AccountRecord record;
        record.profile.skin.url = m_env->fake.server().url("/texture/abc").toString();
        // Earlier data shows that a failed download keeps the old picture instead of emptying it.
        record.profile.skin.data = "earlier";
        GetSkinStep step(&record);
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.reports, 1);
        QCOMPARE(outcome.state, AccountTaskState::Working);
        QCOMPARE(outcome.message, QString("Got skin"));
        QCOMPARE(record.profile.skin.data, stored ? QByteArray("PNG") : QByteArray("earlier"));
        // The skin address comes from the profile, so the request must not carry the login's
        // token.
        QVERIFY(!m_env->fake.server().requests("/texture/abc").constFirst().hasHeader("Authorization"));
    }

    // With an empty skin address the step still has to report once, or the login would wait for
    // it, but it sends nothing.
    void profileWithoutSkinFetchesNothing()
    {
        AccountRecord record;
        GetSkinStep step(&record);
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.reports, 1);
        QCOMPARE(outcome.state, AccountTaskState::Working);
        QVERIFY(m_env->fake.server().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(GetSkinStepTest)
#include "GetSkinStepTest.moc"
