/*
 * Covers both modes of MSAStep, chosen by its second constructor argument: false signs in through
 * a browser and receives the code on a local port, true renews the session with the stored refresh
 * token. In browser mode the step emits authorizeWithBrowser, the fake plays the browser and calls
 * the redirect address, and the step exchanges the code it got at the token endpoint. Spies and
 * the fake's browse slot are connected before perform(), as a signal sent earlier would be lost.
 * Results are checked in the finished signal, the record and the requests the server kept.
 */
#include "minecraft/auth/steps/MSAStep.h"

#include "minecraft/auth/AccountRecord.h"
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QRegularExpression>
#include <QUrlQuery>

class MSAStepTest : public LoginStepTestCase {
    Q_OBJECT

private slots:
    void browserSignInExchangesTheCodeWithItsVerifier()
    {
        // Starting from a record that already holds a session makes it visible what the step
        // clears and what it keeps.
        AccountRecord record = signedInRecord();
        record.internalId = "internal-1";
        MSAStep step(&record, false);
        QSignalSpy finished(&step, &AuthStep::finished);
        // From here on the fake acts as the user's browser: it opens the sign-in address and
        // follows the redirect back to the step's port.
        connect(&step, &MSAStep::authorizeWithBrowser, &m_env->fake, &FakeLoginServices::browse);
        step.perform();
        // The record starts afresh: an abandoned sign-in must not leave the old session mixed in.
        QVERIFY(record.gameToken.token.isEmpty());
        // These checks run before the test waits for anything, so perform() itself has to clear
        // the old session. The internalId must survive that.
        QVERIFY(record.profile.id.isEmpty());
        QCOMPARE(record.internalId, QString("internal-1"));
        QCOMPARE(record.msaClientId, FakeLoginServices::clientId);

        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::Working);
        QCOMPARE(finished.at(0).at(1).toString(), QString("Got MSA token"));
        QCOMPARE(record.msaToken.token, FakeLoginServices::msaAccess);
        // The service hands out a new refresh token along with the access token. The step has to
        // store that one in place of the old.
        QCOMPARE(record.msaToken.refreshToken, FakeLoginServices::msaRefreshRotated);
        QVERIFY(record.msaToken.issueInstant.isValid());
        // The two times may come from separate readings of the clock, so for a token of 3600
        // seconds a distance from 3595 to 3605 is accepted.
        QVERIFY(qAbs(record.msaToken.issueInstant.secsTo(record.msaToken.notAfter) - 3600) <= 5);

        const QUrlQuery query = m_env->fake.authorizationQuery();
        QCOMPARE(query.queryItemValue("client_id"), FakeLoginServices::clientId);
        QCOMPARE(query.queryItemValue("response_type"), QString("code"));
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded), QString("XboxLive.SignIn XboxLive.offline_access"));
        QCOMPARE(query.queryItemValue("prompt"), QString("select_account"));
        QCOMPARE(query.queryItemValue("code_challenge_method"), QString("S256"));
        // The value differs from one sign-in to the next, so only its presence can be checked
        // here. What it is for shows in redirectOfAnotherSignInIsIgnored().
        QVERIFY(!query.queryItemValue("state").isEmpty());
        // FullyDecoded undoes the percent-encoding, so the value can be compared with the plain
        // address the step reports.
        const QString redirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        QCOMPARE(redirect, step.redirectAddress());
        // The port is chosen at run time, so the pattern accepts any number there but insists on
        // plain http, the host localhost and the root path.
        QVERIFY2(QRegularExpression("^http://localhost:\\d+/$").match(redirect).hasMatch(), qPrintable(redirect));

        const TestHttpRequest exchange = m_env->fake.server().requests("/consumers/oauth2/v2.0/token").constFirst();
        QCOMPARE(exchange.method, QByteArray("POST"));
        const QUrlQuery form = FakeLoginServices::form(exchange);
        QCOMPARE(form.queryItemValue("grant_type"), QString("authorization_code"));
        // OAuth requires the exchange to repeat the redirect address of the authorization request
        // exactly; a different one would get the code refused.
        QCOMPARE(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect);
        // The authorization request carried only the S256 hash of the verifier. The exchange has
        // to send the verifier itself, which proves that both requests come from the same client.
        QVERIFY(!form.queryItemValue("code_verifier").isEmpty());
        // The browser's page and the code exchange run side by side; the token may come first.
        QTRY_COMPARE(m_env->fake.pagesShown(), 1);
        QVERIFY(m_env->fake.lastPage().contains("Microsoft sign-in completed."));
    }

    void redirectHandlerListensOnLoopbackOnly()
    {
        AccountRecord record;
        MSAStep step(&record, false);
        // The address is there before perform() is called, so the constructor already opens the
        // port.
        const quint16 port = QUrl(step.redirectAddress()).port();
        QVERIFY(port > 0);
        QTcpSocket loopback;
        loopback.connectToHost(QHostAddress::LocalHost, port);
        // This blocks without running the event loop, which is enough: the system completes the
        // connection for a listening port before the server object gets to accept it.
        QVERIFY(loopback.waitForConnected(2000));

        const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
        // Picks the first IPv4 address that other machines could use. IPv6 addresses are passed
        // over, and without a match only the loopback half of the test counts.
        const auto outside = std::find_if(addresses.cbegin(), addresses.cend(), [](const QHostAddress &address) {
            return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
        });
        if (outside == addresses.cend())
            QSKIP("This machine has no address but the loopback one");
        QTcpSocket remote;
        remote.connectToHost(*outside, port);
        // A refused connection and one that gets no answer within two seconds both count as not
        // listening.
        QVERIFY(!remote.waitForConnected(2000));
    }

    void redirectOfAnotherSignInIsIgnored()
    {
        AccountRecord record;
        MSAStep step(&record, false);
        QSignalSpy finished(&step, &AuthStep::finished);
        m_env->fake.setRedirect(FakeLoginServices::Redirect::WrongState);
        QUrl address;
        // The address is kept instead of being passed straight to the fake, because the same
        // sign-in has to be opened twice: once with the wrong state and once with the right one.
        connect(&step, &MSAStep::authorizeWithBrowser, this, [&address](const QUrl &url) { address = url; });
        step.perform();
        QTRY_VERIFY(!address.isEmpty());
        m_env->fake.browse(address);
        // Waiting for the hit shows that the fake browser really went to the sign-in page;
        // otherwise the silence checked next would prove nothing.
        QTRY_COMPARE(m_env->fake.server().hits("/consumers/oauth2/v2.0/authorize"), 1);
        // A redirect with a foreign state must not end the sign-in in either way, so a failure
        // report would be as wrong here as a success.
        QVERIFY(!finished.wait(300));

        // The real redirect still completes the sign-in.
        m_env->fake.setRedirect(FakeLoginServices::Redirect::Code);
        m_env->fake.browse(address);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::Working);
    }

    void refusedSignInFailsHard_data()
    {
        QTest::addColumn<bool>("refusedInBrowser");
        QTest::addColumn<QString>("message");
        // In the first row the redirect itself brings the refusal. In the second the browser part
        // succeeds and the token endpoint turns the code down.
        QTest::newRow("user declined") << true << "The user has denied access.";
        QTest::newRow("code exchange refused") << false << "Microsoft user authentication failed.";
    }

    void refusedSignInFailsHard()
    {
        QFETCH(bool, refusedInBrowser);
        if (refusedInBrowser)
            m_env->fake.setRedirect(FakeLoginServices::Redirect::Error);
        else
            m_env->fake.server().on("/consumers/oauth2/v2.0/token",
                                    TestHttpReply::withStatus(400, R"({"error":"invalid_grant"})"));
        AccountRecord record;
        MSAStep step(&record, false);
        QSignalSpy finished(&step, &AuthStep::finished);
        connect(&step, &MSAStep::authorizeWithBrowser, &m_env->fake, &FakeLoginServices::browse);
        step.perform();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), AccountTaskState::FailedHard);
        QTEST(finished.at(0).at(1).toString(), "message");
        QVERIFY(!finished.wait(200)); // once
    }

    // The rows separate three kinds of failure. Disabled means that a refresh could not even be
    // tried, FailedSoft that the service turned the token down, and Offline that the service
    // itself failed, which is the one case where a network error is stored.
    void silentRefresh_data()
    {
        QTest::addColumn<QString>("storedClientId");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<QList<TestHttpReply>>("replies"); // empty: the fake's own answer
        QTest::addColumn<AccountTaskState>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("storedError");
        const QString client = FakeLoginServices::clientId;
        const QString refresh = FakeLoginServices::msaRefresh;
        QTest::newRow("renewed") << client << refresh << QList<TestHttpReply>() << AccountTaskState::Working
                                 << "Got MSA token" << 0;
        QTest::newRow("client id changed")
            << "old-client" << refresh << QList<TestHttpReply>() << AccountTaskState::Disabled
            << "Microsoft user authentication failed - client identification has changed." << 0;
        QTest::newRow("no refresh token") << client << "" << QList<TestHttpReply>() << AccountTaskState::Disabled
                                          << "Microsoft user authentication failed - refresh token is empty." << 0;
        // No reply is scripted here, since the fake itself turns down this token.
        QTest::newRow("refresh token revoked") << client << "revoked" << QList<TestHttpReply>()
                                               << AccountTaskState::FailedSoft << "Failed to refresh token." << 0;
        QTest::newRow("service failing") << client << refresh << QList{TestHttpReply::withStatus(503)}
                                         << AccountTaskState::Offline << "Failed to refresh token."
                                         << int(QNetworkReply::ServiceUnavailableError);
    }

    void silentRefresh()
    {
        QFETCH(QString, storedClientId);
        QFETCH(QString, refreshToken);
        QFETCH(QList<TestHttpReply>, replies);
        QFETCH(AccountTaskState, state);
        if (!replies.isEmpty())
            m_env->fake.server().on("/consumers/oauth2/v2.0/token", replies);
        // The record holds a complete session; each row then swaps in its own client id and
        // refresh token.
        AccountRecord record = signedInRecord();
        record.msaClientId = storedClientId;
        record.msaToken.refreshToken = refreshToken;
        MSAStep step(&record, true);
        QVERIFY(step.redirectAddress().isEmpty()); // a refresh opens no port
        QSignalSpy finished(&step, &AuthStep::finished);
        QSignalSpy browser(&step, &MSAStep::authorizeWithBrowser);
        step.perform();
        // The Disabled rows need no network and may report during perform(). Waiting alone would
        // then time out for a signal that has already come, so the count is looked at first.
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).value<AccountTaskState>(), state);
        QTEST(finished.at(0).at(1).toString(), "message");
        QTEST(int(record.lastNetworkError), "storedError");
        // A silent refresh must not open a browser, not even when it fails.
        QCOMPARE(browser.count(), 0);
        const int requests = m_env->fake.server().hits("/consumers/oauth2/v2.0/token");
        // An unsuitable record is rejected before anything is sent.
        if (state == AccountTaskState::Disabled)
            QCOMPARE(requests, 0);
        if (state == AccountTaskState::Working) {
            QCOMPARE(record.msaToken.token, FakeLoginServices::msaAccess);
            QCOMPARE(record.msaToken.refreshToken, FakeLoginServices::msaRefreshRotated);
            QCOMPARE(record.gameToken.token, QString("old game token")); // the rest is the later steps'
            const QUrlQuery form = FakeLoginServices::form(m_env->fake.server().requests("/consumers/oauth2/v2.0/token").constFirst());
            QCOMPARE(form.queryItemValue("grant_type"), QString("refresh_token"));
            QCOMPARE(form.queryItemValue("refresh_token"), FakeLoginServices::msaRefresh);
            QCOMPARE(form.queryItemValue("client_id"), FakeLoginServices::clientId);
        } else {
            // A failed refresh leaves the stored token as it was. After an outage, for example,
            // the same token can be tried again.
            QCOMPARE(record.msaToken.refreshToken, refreshToken);
        }
    }

    void abortedSignInStopsListening()
    {
        AccountRecord record;
        MSAStep step(&record, false);
        QSignalSpy finished(&step, &AuthStep::finished);
        QUrl address;
        connect(&step, &MSAStep::authorizeWithBrowser, this, [&address](const QUrl &url) { address = url; });
        step.perform();
        // The address may be announced only after perform() has returned, so the event loop has to
        // run until it is there.
        QTRY_VERIFY(!address.isEmpty());
        // The port has to be read before abort(), which empties the redirect address.
        const quint16 port = QUrl(step.redirectAddress()).port();
        step.abort();
        QVERIFY(step.redirectAddress().isEmpty());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The port must be closed by abort() itself, while the step object still exists, and not
        // only by its destructor.
        QVERIFY(!socket.waitForConnected(1000));
        QCOMPARE(finished.count(), 0);
    }

    void stepGoneBeforeTheTokenArrives()
    {
        m_env->fake.server().on("/consumers/oauth2/v2.0/token",
                                TestHttpReply::ok("{\"access_token\":\"A\",\"expires_in\":60}").stalled());
        // The record is declared outside the inner block so that it outlives the step and can
        // still be examined afterwards.
        AccountRecord record = signedInRecord();
        {
            MSAStep step(&record, true);
            step.perform();
            // Leaving the block only after the server has the request makes sure that the step is
            // destroyed while its reply is outstanding.
            QTRY_COMPARE(m_env->fake.server().hits("/consumers/oauth2/v2.0/token"), 1);
        }
        m_env->fake.server().releaseStalled();
        // Gives the released answer time to arrive. If it still reached the record, the token
        // would read "A" instead of the old value.
        QTest::qWait(200);
        QCOMPARE(record.msaToken.token, QString("old msa access"));
    }

private:
    // A record as an earlier sign-in would leave it. The client id matches the fake's, so a
    // refresh is attempted, while the access and game tokens have values of their own that show
    // whether a step replaced them.
    static AccountRecord signedInRecord()
    {
        AccountRecord record;
        record.msaClientId = FakeLoginServices::clientId;
        record.msaToken.token = "old msa access";
        record.msaToken.refreshToken = FakeLoginServices::msaRefresh;
        record.gameToken.token = "old game token";
        record.profile.id = FakeLoginServices::profileId;
        record.profile.name = "Alex";
        return record;
    }
};

QTEST_GUILESS_MAIN(MSAStepTest)
#include "MSAStepTest.moc"
