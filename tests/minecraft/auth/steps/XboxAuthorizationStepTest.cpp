/*
 * Tests how XboxAuthorizationStep requests an authorization token for a service and explains a
 * refusal to the user. The table covers answers that end in a soft failure, from known error codes
 * to replies that cannot be read, while separate tests cover a failing service and a granted
 * token. They share m_record, which init() fills with a user token, a user hash and an earlier
 * authorization token, so that each test can see what the step changed.
 */
#include "minecraft/auth/steps/XboxAuthorizationStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/StepRunner.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QTest>

namespace {

// Takes 64 bits because the known codes, such as 2148916227, are above 2147483647, the largest
// signed 32-bit value. The code is written as a bare JSON number, which is the form the step
// accepts.
TestHttpReply refusal(qint64 xErr)
{
    return TestHttpReply::withStatus(401, QByteArray("{\"Identity\":\"0\",\"XErr\":") + QByteArray::number(xErr)
                                              + ",\"Message\":\"\",\"Redirect\":\"https://start.ui.xboxlive.com\"}");
}

} // namespace

class XboxAuthorizationStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    void init()
    {
        LoginStepTestCase::init();
        m_record = AccountRecord();
        m_record.userToken.token = "user token";
        // The user hash that the reply has to repeat. A reply with another hash is rejected, as
        // the "another user" row shows.
        m_record.userToken.extra = {{"uhs", "uhs-1"}};
        m_record.xstsToken.token = "earlier";
    }

    void refusalNamesTheReason_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("banned") << refusal(2148916227)
                                << "This Microsoft account was banned by Xbox for violating one or more Community "
                                   "Standards for Xbox and is unable to be used.";
        // The link text is just the host of the address it points to, and the same holds for the
        // other messages with a link.
        QTest::newRow("child without permission")
            << refusal(2148916229)
            << "This Microsoft account is currently restricted and your guardian has not given you permission to play "
               "online. Login to <a href=\"https://family.example/settings\">family.example</a> and have your guardian "
               "change your permissions.";
        QTest::newRow("no xbox profile") << refusal(2148916233)
                                         << "This Microsoft account does not have an Xbox Live profile. Buy the game on "
                                            "<a href=\"https://store.example/java\">store.example</a> first.";
        QTest::newRow("terms not accepted") << refusal(2148916234)
                                            << "This Microsoft account has not accepted Xbox's Terms of Service. Please "
                                               "login and accept them.";
        QTest::newRow("country") << refusal(2148916235)
                                 << "Xbox Live is not available in your country. You've been blocked.";
        QTest::newRow("proof of age") << refusal(2148916236)
                                      << "This Microsoft account requires proof of age to play. Please login to <a "
                                         "href=\"https://signin.example/\">signin.example</a> to provide proof of age.";
        QTest::newRow("playtime") << refusal(2148916237)
                                  << "This Microsoft account has reached its limit for playtime. This Microsoft account "
                                     "has been blocked from logging in.";
        QTest::newRow("child without family")
            << refusal(2148916238)
            << "This Microsoft account is underaged and is not linked to a family.\n\nPlease set up your account "
               "according to <a href=\"https://help.example/child\">help.example</a>.";
        // This code lies between 2148916227 and 2148916229, which both have messages of their own.
        // It makes sure that codes are matched one by one and not as a range.
        QTest::newRow("unlisted code between listed ones") << refusal(2148916228)
                                                           << "XSTS authentication ended with unrecognized error(s):\n\n2148916228";
        QTest::newRow("small code") << refusal(17) << "XSTS authentication ended with unrecognized error(s):\n\n17";
        // The code is present but written as a string. It counts as missing, although the same
        // digits as a number would give the "no xbox profile" message.
        QTest::newRow("no XErr") << TestHttpReply::withStatus(401, "{\"XErr\":\"2148916233\"}")
                                 << "XErr element is missing from Mojang authorization error response.";
        QTest::newRow("not json") << TestHttpReply::withStatus(401, "Unauthorized")
                                  << "Cannot parse Mojang authorization error response as JSON: XSTS error response";
        // A 403 is not searched for an error code; the message passes on the network error
        // instead. Only its beginning is given here, as the rest contains the request's address.
        QTest::newRow("other refusal") << TestHttpReply::withStatus(403)
                                       << "Unknown STS error for Mojang services: Error transferring";
        // The request succeeds and the token is readable, but it belongs to uhs-2 while the record
        // says uhs-1. Accepting it would mix two users in one session.
        QTest::newRow("another user") << TestHttpReply::ok(FakeLoginServices::xboxTokenReply("X", "uhs-2"))
                                      << "Server has changed Mojang authorization user hash in the reply. Something "
                                         "is wrong.";
        QTest::newRow("unreadable token") << TestHttpReply::ok("{}")
                                          << "Could not parse authorization response for access to Mojang services.";
    }

    void refusalNamesTheReason()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, message);
        m_env->fake.server().on("/xsts/authorize", reply);
        // The second argument is where the token will be written. Here it points into the record
        // itself, so the check on "earlier" below shows that a refusal leaves the old token alone.
        XboxAuthorizationStep step(&m_record, &m_record.xstsToken, "rp://services.example/", "Mojang");
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.reports, 1);
        QCOMPARE(outcome.state, AccountTaskState::FailedSoft);
        QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
        QCOMPARE(m_record.xstsToken.token, QString("earlier"));
        // Zero is QNetworkReply::NoError. A refusal is an answer from a working service, so even a
        // 401 or 403 is not stored as a network error.
        QCOMPARE(int(m_record.lastNetworkError), 0);
    }

    void serviceFailureIsOffline()
    {
        // A 500 says nothing about the account, so the state is Offline instead of FailedSoft and
        // the network error is kept in the record.
        m_env->fake.server().on("/xsts/authorize", TestHttpReply::withStatus(500));
        XboxAuthorizationStep step(&m_record, &m_record.xstsToken, "rp://services.example/", "Mojang");
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.state, AccountTaskState::Offline);
        QVERIFY(outcome.message.startsWith("Failed to get authorization for Mojang services: "));
        QCOMPARE(m_record.lastNetworkError, QNetworkReply::InternalServerError);
    }

    void tokenGoesToItsTarget()
    {
        // The target lies outside the record, which shows that the step writes through the pointer
        // it was given and does not touch xstsToken by itself.
        AccountToken target;
        XboxAuthorizationStep step(&m_record, &target, "rp://services.example/", "Mojang");
        m_env->fake.server().on("/xsts/authorize", TestHttpReply::ok(FakeLoginServices::xboxTokenReply("X", "uhs-1")));
        const StepOutcome outcome = runStep(step);
        QCOMPARE(outcome.state, AccountTaskState::Working);
        // The success message names the address the token is for, while describe() uses the
        // readable service name passed as the last argument.
        QCOMPARE(outcome.message, QString("Got authorization to access rp://services.example/"));
        QCOMPARE(target.token, QString("X"));
        QCOMPARE(m_record.xstsToken.token, QString("earlier"));
        QCOMPARE(step.describe(), QString("Getting authorization to access Mojang services."));
    }

private:
    // The test object lives through all test functions, so init() has to reset this record each
    // time. The steps receive a pointer to it, so it has to outlive them.
    AccountRecord m_record;
};

QTEST_GUILESS_MAIN(XboxAuthorizationStepTest)
#include "XboxAuthorizationStepTest.moc"
