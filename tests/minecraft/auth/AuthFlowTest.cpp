/*
 * Runs whole sign-ins through AuthFlow against the fake login services of a LoginTestEnvironment,
 * then checks the account data, the signals and the requests that reached the fakes. A sign-in
 * test takes an account, new or from storedAccount(), gets a flow from it, attaches its spies and
 * only then calls start(), because signals sent earlier would be lost. Replies and the browser
 * opener are replaced before start() too. The flow works asynchronously, so the tests wait with
 * the event loop running until it ends or reaches the wanted step. The environment and the opener
 * are shared through the fixture and set up again for each test.
 */
#include "minecraft/auth/AuthFlow.h"

#include "minecraft/auth/MinecraftAccount.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/auth/LoginTestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QJsonObject>
#include <QLoggingCategory>

// Lets AccountState travel in a QVariant, which the "accountState" data column and the QTEST on it
// need.
Q_DECLARE_METATYPE(AccountState)

namespace {

// A body that is not a JSON object comes back as an empty object, so a bad request shows up as a
// failed comparison with the expected body.
QJsonObject jsonBody(const TestHttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Every value the services handed out or took in that would let someone play as the user.
const QStringList secrets = {
    FakeLoginServices::msaAccess,  FakeLoginServices::msaRefresh, FakeLoginServices::msaRefreshRotated,
    FakeLoginServices::userToken,  FakeLoginServices::xstsToken,  FakeLoginServices::gameToken,
    FakeLoginServices::deviceCode, "odd=chars",
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the ending runs once per row, with init() and cleanup() around each row.
// The table is filled before init() runs, so rows cannot use m_env.
class AuthFlowTest : public QObject {
    Q_OBJECT

private slots:
    // The opener is static in AuthFlow, hence shared by the whole process, and is set anew here
    // because some tests replace it. The lambda looks up m_env when it is called, so it must not
    // outlive the environment.
    void init()
    {
        m_env = std::make_unique<LoginTestEnvironment>();
        QVERIFY(m_env->isValid());
        AuthFlow::setBrowserOpener([this](const QUrl &url) { m_env->fake.browse(url); });
    }

    // Runs after a failed test as well, so state that belongs to the process is put back here and
    // not at the end of the tests, which a failed check leaves early.
    void cleanup()
    {
        // Comes before m_env.reset(), since the opener from init() reaches through m_env.
        AuthFlow::setBrowserOpener({});
        // Drops the rule that browserSignInRunsEveryService() sets; it would otherwise stay on for
        // the tests that follow.
        QLoggingCategory::setFilterRules(QString());
        m_env.reset();
    }

    // Signs in a new account by the browser way, which is what beginLogin() takes when no action
    // is given. The opener from init() hands the address to the fake, which plays the user's part,
    // so the flow can go on to the end unattended.
    void browserSignInRunsEveryService()
    {
        // The credentials category is on: what it shows must still hold no secret.
        QLoggingCategory::setFilterRules("launcher.auth.credentials.debug=true");
        // Created before the account and the flow, so that their log lines are captured from the
        // start.
        LogCapture log;
        MinecraftAccount::Ptr account(new MinecraftAccount());
        const AuthFlow::Ptr flow = account->beginLogin();
        // Two spies tell the ways of signing in apart: this test expects one browser signal and no
        // device code signal, and deviceCodeSignInShowsTheCode() expects the reverse.
        QSignalSpy browser(flow.get(), &AuthFlow::authorizeWithBrowser);
        QSignalSpy deviceCode(flow.get(), &AuthFlow::authorizeWithBrowserWithExtra);
        TaskEndRecorder recorder(flow.get());
        flow->start();
        // Returns as soon as the end is recorded; the 10 seconds are just the limit for a flow
        // that hangs.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 10000);
        // Compares the whole list of recorded events, so a second ending or a different one fails
        // as well.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(browser.count(), 1);
        QCOMPARE(deviceCode.count(), 0);
        QCOMPARE(m_env->fake.browserVisits(), 1);

        const AccountRecord &record = account->accountData();
        QCOMPARE(record.accountState, AccountState::Ready);
        QCOMPARE(record.validity, TokenValidity::Certain);
        QCOMPARE(record.msaClientId, FakeLoginServices::clientId);
        // The rotated refresh token has to be the one kept. An account still holding msaRefresh
        // would fail here.
        QCOMPARE(record.msaToken.refreshToken, FakeLoginServices::msaRefreshRotated);
        QCOMPARE(record.userToken.token, FakeLoginServices::userToken);
        QCOMPARE(record.xstsToken.token, FakeLoginServices::xstsToken);
        // This hash is used again in the launcher login, where it is joined with the XSTS token;
        // see checkServiceRequests().
        QCOMPARE(record.xstsToken.extra.value("uhs").toString(), FakeLoginServices::userHash);
        QCOMPARE(record.gameToken.token, FakeLoginServices::gameToken);
        QCOMPARE(record.profile.id, FakeLoginServices::profileId);
        QCOMPARE(record.profile.name, FakeLoginServices::playerName);
        QCOMPARE(record.profile.skin.variant, QString("SLIM"));
        // The skin's bytes are compared, not just its address, so the download has to be done by
        // the time the flow reports success.
        QCOMPARE(record.profile.skin.data, m_env->fake.skinBytes());
        QCOMPARE(record.profile.currentCape, QString("cape-1"));
        QCOMPARE(flow->statusText(), QString("Authentication task succeeded."));

        checkServiceRequests();
        const QStringList lines = log.lines();
        // Shows that the credentials category really wrote something. Without this, the search for
        // secrets below would also pass on a log with no such lines.
        QVERIFY(!log.linesWith("[launcher.auth.credentials]").isEmpty());
        // Looks for each secret as a part of a line, so one buried in a longer message is found
        // too. On failure the lines that hold it are printed.
        for (const QString &secret : secrets)
            QVERIFY2(lines.filter(secret).isEmpty(), qPrintable(lines.filter(secret).join('\n')));
    }

    // Signs in with a device code. The flow hands address, code and lifetime to its listener in
    // one signal and leaves the browser opener alone, which the zero visits confirm.
    void deviceCodeSignInShowsTheCode()
    {
        // The 900 set here must come back as the third argument of the signal checked below.
        m_env->fake.setDeviceCodeTimes(900, 1);
        // The list holds a single granted reply, so the test need not sit through polls that are
        // still pending.
        m_env->fake.setDevicePolls({FakeLoginServices::deviceGranted()});
        MinecraftAccount::Ptr account(new MinecraftAccount());
        const AuthFlow::Ptr flow = account->beginLogin(AuthFlow::Action::DeviceCodeLogin);
        QSignalSpy browser(flow.get(), &AuthFlow::authorizeWithBrowser);
        QSignalSpy deviceCode(flow.get(), &AuthFlow::authorizeWithBrowserWithExtra);
        TaskEndRecorder recorder(flow.get());
        flow->start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 10000);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(browser.count(), 0);
        QCOMPARE(m_env->fake.browserVisits(), 0);
        QCOMPARE(deviceCode.count(), 1);
        QCOMPARE(deviceCode.at(0).at(0).toString(), QString("https://www.microsoft.com/link"));
        QCOMPARE(deviceCode.at(0).at(1).toString(), FakeLoginServices::userCode);
        QCOMPARE(deviceCode.at(0).at(2).toInt(), 900);
        QCOMPARE(account->accountData().gameToken.token, FakeLoginServices::gameToken);
    }

    // Renews a stored account without the user: neither sign-in signal may be sent, and the
    // authorize page may not be requested. The refresh token must be the rotated one afterwards,
    // as the next refresh will start from it.
    void silentRefreshKeepsTheNewMicrosoftToken()
    {
        const MinecraftAccount::Ptr account = storedAccount();
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        QSignalSpy browser(flow.get(), &AuthFlow::authorizeWithBrowser);
        QSignalSpy deviceCode(flow.get(), &AuthFlow::authorizeWithBrowserWithExtra);
        QSignalSpy succeeded(flow.get(), &Task::succeeded);
        flow->start();
        // wait() counts only signals that arrive after it is called, so this relies on start()
        // returning before the flow has succeeded.
        QVERIFY(succeeded.wait(10000));
        // Counts cannot be negative, so a sum of 0 means that both are 0.
        QCOMPARE(browser.count() + deviceCode.count(), 0);
        QCOMPARE(account->accountData().msaToken.refreshToken, FakeLoginServices::msaRefreshRotated);
        QCOMPARE(account->accountData().gameToken.token, FakeLoginServices::gameToken);
        QCOMPARE(m_env->fake.server().hits("/consumers/oauth2/v2.0/authorize"), 0);
    }

    // Each row replaces the reply of one path and leaves the other services as they are, so the
    // flow gets as far as that path and fails there. The remaining columns give the expected task
    // state, account state and start of the message.
    void failedServiceLeavesTheStoredAccount_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<AccountTaskState>("ending");
        QTest::addColumn<AccountState>("accountState");
        QTest::addColumn<QString>("message"); // the start of it
        // These two endings hold for the rows below except "game services down", which ends as
        // Offline.
        const auto soft = AccountTaskState::FailedSoft;
        const auto errored = AccountState::Errored;
        QTest::newRow("refresh token revoked")
            << "/consumers/oauth2/v2.0/token" << TestHttpReply::withStatus(400, R"({"error":"invalid_grant"})")
            << soft << errored << "Failed to refresh token.";
        QTest::newRow("xbox user refused") << "/user/authenticate" << TestHttpReply::withStatus(401) << soft << errored
                                           << "Xbox user authentication failed: ";
        // The status is a success here; it is the unreadable body that must fail the step, with a
        // message other than the one for a refused user.
        QTest::newRow("xbox user answer unreadable") << "/user/authenticate" << TestHttpReply::ok("{not json")
                                                     << soft << errored
                                                     << "Xbox user authentication response could not be understood.";
        QTest::newRow("xsts: no xbox profile")
            << "/xsts/authorize" << TestHttpReply::withStatus(401, R"({"XErr":2148916233,"Message":""})") << soft
            << errored << "This Microsoft account does not have an Xbox Live profile.";
        // A well-formed reply can fail too: its hash "uhs-other" does not match the one that came
        // with the user token.
        QTest::newRow("xsts: another user hash")
            << "/xsts/authorize" << TestHttpReply::ok(FakeLoginServices::xboxTokenReply("x", "uhs-other")) << soft
            << errored << "Server has changed Mojang authorization user hash";
        QTest::newRow("game services: app not registered")
            << "/launcher/login"
            << TestHttpReply::withStatus(403, R"({"path":"/launcher/login","errorMessage":"Invalid app registration"})")
            << soft << errored << "Veltrane Client signed into Microsoft and Xbox successfully";
        // Same path as the row above but another outcome: a 500 leaves the account Offline, while
        // the 403 with an explanation makes it Errored.
        QTest::newRow("game services down") << "/launcher/login" << TestHttpReply::withStatus(500)
                                            << AccountTaskState::Offline << AccountState::Offline
                                            << "Failed to get Minecraft access token: ";
        // The text "[]" is valid JSON, but an array and not the object a profile has to be.
        QTest::newRow("profile unreadable") << "/minecraft/profile" << TestHttpReply::ok("[]") << soft << errored
                                            << "Minecraft Java profile response could not be parsed";
    }

    // Whatever service fails, the stored account must keep its old data, apart from a Microsoft
    // token that was already renewed. The steps run in order, so a failure after the token request
    // leaves the new refresh token in place.
    void failedServiceLeavesTheStoredAccount()
    {
        QFETCH(QString, path);
        QFETCH(TestHttpReply, reply);
        QFETCH(AccountTaskState, ending);
        QFETCH(QString, message);
        m_env->fake.server().on(path, reply);
        const MinecraftAccount::Ptr account = storedAccount();
        // Taken before the flow is created, so that it shows the account untouched by the refresh.
        const QJsonObject before = account->saveToJson();
        QSignalSpy changed(account.get(), &MinecraftAccount::changed);
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        QSignalSpy failed(flow.get(), &Task::failed);
        flow->start();
        QVERIFY(failed.wait(10000));
        QCOMPARE(flow->taskState(), ending);
        // Compares the beginning only, because some rows give just a prefix, such as "Xbox user
        // authentication failed: ", with further detail after it.
        QVERIFY2(failed.at(0).at(0).toString().startsWith(message), qPrintable(failed.at(0).at(0).toString()));
        QCOMPARE(account->errorString(), failed.at(0).at(0).toString());
        QTEST(account->accountState(), "accountState");

        // What is stored is what was there, but for the Microsoft token the refresh renewed.
        QJsonObject after = account->saveToJson();
        // In the row that fails the token request itself nothing was renewed, so "msa" must be
        // equal as well. In the other rows the new token is checked on its own, then the old entry
        // is put back so that the rest can be compared as a whole.
        if (path != "/consumers/oauth2/v2.0/token") {
            QCOMPARE(account->accountData().msaToken.refreshToken, FakeLoginServices::msaRefreshRotated);
            after.insert("msa", before.value("msa"));
        }
        QCOMPARE(after, before);
        // Still Assumed, as for an account just loaded: a failed refresh has confirmed nothing.
        QCOMPARE(account->accountData().validity, TokenValidity::Assumed);
        QCOMPARE(changed.count(), 0);
    }

    // A 404 from the profile service means an account that has no profile yet, which counts as a
    // successful sign-in. With no profile there is no skin to fetch either.
    void accountWithoutProfileSignsIn()
    {
        m_env->fake.server().on("/minecraft/profile", TestHttpReply::withStatus(404, R"({"error":"NOT_FOUND"})"));
        const MinecraftAccount::Ptr account = storedAccount();
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        QSignalSpy succeeded(flow.get(), &Task::succeeded);
        flow->start();
        QVERIFY(succeeded.wait(10000));
        // storedAccount() starts out with a profile id, so an empty one shows that the old profile
        // was dropped.
        QVERIFY(account->accountData().profile.id.isEmpty());
        QCOMPARE(account->accountData().profile.validity, TokenValidity::None);
        QCOMPARE(m_env->fake.server().hits(FakeLoginServices::skinPath), 0);
        QCOMPARE(m_env->fake.server().hits("/minecraft/profile"), 1); // a 404 is final
    }

    // Aborts while a reply is still outstanding, then lets the reply arrive. It must neither start
    // the next step nor change the account or add another ending.
    void lateStepResultAfterAbortIsIgnored()
    {
        // The held reply is a good one, so without the abort the flow would carry on to the XSTS
        // request.
        m_env->fake.server().on("/user/authenticate",
                                TestHttpReply::ok(FakeLoginServices::xboxTokenReply("u", "uhs-2535")).stalled());
        const MinecraftAccount::Ptr account = storedAccount();
        const QJsonObject before = account->saveToJson();
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        TaskEndRecorder recorder(flow.get());
        flow->start();
        // Waits until the request has reached the server; an abort before that would not test a
        // step in progress.
        QTRY_COMPARE_WITH_TIMEOUT(m_env->fake.server().hits("/user/authenticate"), 1, 10000);
        QVERIFY(flow->abort());
        // Checked without running the event loop in between, so abort() has to report the ending
        // before it returns.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(account->accountState(), AccountState::Unchecked);
        QCOMPARE(account->saveToJson().value("utoken"), before.value("utoken"));

        m_env->fake.server().releaseStalled();
        // Nothing should happen here, so there is no condition to wait for. The fixed time gives
        // the released reply a chance to be delivered and do its damage.
        QTest::qWait(200);
        QCOMPARE(m_env->fake.server().hits("/xsts/authorize"), 0);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(account->accountState(), AccountState::Unchecked);
        // An abort leaves the flow's own task state at Working; the ending is reported by the
        // recorded event instead.
        QCOMPARE(flow->taskState(), AccountTaskState::Working);
    }

    // A new sign-in on a stored account clears its tokens while it runs. Aborting must bring the
    // old data back in full, and before abort() returns, as the comparison follows at once.
    void abortedBrowserSignInRestoresTheAccount()
    {
        AuthFlow::setBrowserOpener([](const QUrl &) {}); // the user never comes back
        const MinecraftAccount::Ptr account = storedAccount();
        const QJsonObject before = account->saveToJson();
        const AuthFlow::Ptr flow = account->beginLogin();
        QSignalSpy browser(flow.get(), &AuthFlow::authorizeWithBrowser);
        flow->start();
        QTRY_COMPARE(browser.count(), 1);
        QVERIFY(account->accountData().gameToken.token.isEmpty()); // the sign-in starts afresh
        flow->abort();
        QCOMPARE(account->saveToJson(), before);
    }

    // The scheme decides: http and https are opened, other schemes are refused, and so is a
    // relative address, which has no scheme.
    void refusesToOpenAnythingButWebPages_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl("https://login.example/authorize?x=1") << true;
        QTest::newRow("http") << QUrl("http://localhost:8080/") << true;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("custom scheme") << QUrl("ms-settings:privacy") << false;
        QTest::newRow("relative") << QUrl("authorize") << false;
    }

    void refusesToOpenAnythingButWebPages()
    {
        QFETCH(QUrl, url);
        QList<QUrl> opened;
        // The list is local and captured by reference, so the opener is of use only during this
        // function; cleanup() takes it away afterwards.
        AuthFlow::setBrowserOpener([&opened](const QUrl &page) { opened.append(page); });
        // The expected warning is derived from the row's name: "https" and "http" expect none, the
        // others do. A new row for an accepted address therefore needs a name that begins with
        // "http". The call must come first, and the test fails if the announced warning never
        // appears.
        if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()).startsWith("http") == false)
            QTest::ignoreMessage(QtWarningMsg, "Refusing to open a sign-in address that is not a web address");
        // The return value and the opener's call are checked against the same column, so a refusal
        // that still opened the page would fail.
        QTEST(AuthFlow::openInBrowser(url), "opened");
        QTEST(!opened.isEmpty(), "opened");
    }

private:
    // Supplies the profile and lets LoginTestEnvironment::storedAccount() build the account entry
    // around it. Each call loads a separate account, so tests may change theirs freely.
    MinecraftAccount::Ptr storedAccount() const
    {
        // As the accounts file gives it back: tokens assumed, the profile known.
        QJsonObject profile{{"id", "fedcba9876543210fedcba9876543210"},
                            {"name", "Alex"},
                            {"skin", QJsonObject{{"id", "s"}, {"url", "https://textures.example/old"}, {"variant", "CLASSIC"}}},
                            {"capes", QJsonArray()}};
        return MinecraftAccount::loadFromJson(LoginTestEnvironment::storedAccount(profile));
    }

    // Checks the requests in the order of the sign-in, each carrying what an earlier reply gave
    // out. Call it after a successful sign-in only: constFirst() needs at least one request on
    // each path. A failed check returns from this helper, not from the calling test, which goes on
    // but is still counted as failed.
    void checkServiceRequests()
    {
        TestHttpServer &server = m_env->fake.server();
        const LoginServices services = m_env->fake.addresses();
        const TestHttpRequest user = server.requests("/user/authenticate").constFirst();
        QCOMPARE(user.method, QByteArray("POST"));
        QCOMPARE(user.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(user.header("Accept"), QByteArray("application/json"));
        QCOMPARE(user.header("x-xbl-contract-version"), QByteArray("1"));
        const QJsonObject userProperties{{"AuthMethod", "RPS"},
                                         {"SiteName", services.xboxUserAuthSiteName},
                                         {"RpsTicket", "d=" + FakeLoginServices::msaAccess}};
        // Comparing whole objects also catches extra keys. The added parentheses keep the commas
        // within the braces from splitting the macro's arguments.
        QCOMPARE(jsonBody(user), (QJsonObject{{"Properties", userProperties},
                                              {"RelyingParty", services.xboxRelyingParty},
                                              {"TokenType", "JWT"}}));

        const TestHttpRequest xsts = server.requests("/xsts/authorize").constFirst();
        QCOMPARE(xsts.method, QByteArray("POST"));
        QCOMPARE(xsts.header("x-xbl-contract-version"), QByteArray("1"));
        QCOMPARE(xsts.header("Content-Type"), QByteArray("application/json"));
        // The user token from the first step goes in as an array with one element. The relying
        // party also changes, from the Xbox one to the one for Minecraft services.
        const QJsonObject xstsProperties{{"SandboxId", "RETAIL"},
                                         {"UserTokens", QJsonArray{FakeLoginServices::userToken}}};
        QCOMPARE(jsonBody(xsts), (QJsonObject{{"Properties", xstsProperties},
                                              {"RelyingParty", services.minecraftServicesRelyingParty},
                                              {"TokenType", "JWT"}}));

        const TestHttpRequest login = server.requests("/launcher/login").constFirst();
        QCOMPARE(login.method, QByteArray("POST"));
        QCOMPARE(login.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(login.header("Accept"), QByteArray("application/json"));
        // The contract version header goes with the two Xbox requests above and must not spill
        // over to this one.
        QVERIFY(!login.hasHeader("x-xbl-contract-version"));
        // Joins hash and token into one string: a hash "h" and a token "t" give "XBL3.0 x=h;t".
        QCOMPARE(jsonBody(login),
                 (QJsonObject{{"xtoken", QString("XBL3.0 x=%1;%2").arg(FakeLoginServices::userHash, FakeLoginServices::xstsToken)},
                              {"platform", "PC_LAUNCHER"}}));

        const TestHttpRequest profile = server.requests("/minecraft/profile").constFirst();
        QCOMPARE(profile.method, QByteArray("GET"));
        QCOMPARE(profile.header("Authorization"), "Bearer " + FakeLoginServices::gameToken.toUtf8());
        QCOMPARE(profile.header("Accept"), QByteArray("application/json"));
        QVERIFY(profile.body.isEmpty());

        const TestHttpRequest skin = server.requests(FakeLoginServices::skinPath).constFirst();
        QCOMPARE(skin.method, QByteArray("GET"));
        // The skin is fetched without credentials; the game token must not be sent along to the
        // texture address.
        QVERIFY(!skin.hasHeader("Authorization"));
    }

    // Exists from init() to cleanup(). It holds the fake services, so it has to outlast the flow
    // under test.
    std::unique_ptr<LoginTestEnvironment> m_env;
};

// Starts a QCoreApplication, which gives the flow its event loop without needing a display.
QTEST_GUILESS_MAIN(AuthFlowTest)
#include "AuthFlowTest.moc"
