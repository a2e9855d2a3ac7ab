/*
 * Checks how an account is made offline, fills a launch session, decides when its token is due,
 * counts its users, logs in and refreshes, and draws its label and head icon. The helpers build
 * accounts and a skin picture in memory, so the tests set record fields directly instead of
 * signing in. Login tests take the flow from beginLogin or beginSilentRefresh, then either start
 * it or put it in an end state by hand, and read the result from the account. Signal spies count
 * the notifications, and a fixed clock makes ages and expiry times exact.
 */
#include "minecraft/auth/MinecraftAccount.h"

#include "minecraft/auth/AuthSession.h"
#include "minecraft/auth/UseClaim.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QIODevice>

// Test data columns carry their values by meta-type, which these declarations give to the enums.
Q_DECLARE_METATYPE(AccountState)
Q_DECLARE_METATYPE(AccountType)
Q_DECLARE_METATYPE(TokenValidity)

namespace {

// All token ages below are offsets from this instant, so no result depends on when the tests run.
const QDateTime fixedNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

QString compact(const QUuid &uuid)
{
    // Id128 gives 32 hex digits without braces or hyphens, the form in which the tests expect
    // profile ids and session uuids.
    return uuid.toString(QUuid::Id128);
}

// Fills the record as if a sign-in had finished, without any flow. The game token gets no issue or
// expiry time here; a test that depends on them sets them itself.
MinecraftAccount::Ptr microsoftAccount(const QString &profileId, const QString &name, const QString &gameToken)
{
    MinecraftAccount::Ptr account(new MinecraftAccount());
    AccountRecord &data = account->accountData();
    data.type = AccountType::MSA;
    data.msaToken.token = "msa access";
    data.msaToken.refreshToken = "msa refresh";
    // A marker beside the token: it shows later that clearing the token strings leaves the extra
    // values alone.
    data.msaToken.extra = {{"kept", "yes"}};
    data.msaToken.validity = TokenValidity::Certain;
    data.gameToken.token = gameToken;
    data.profile.id = profileId;
    data.profile.name = name;
    data.validity = TokenValidity::Certain;
    return account;
}

// The face takes x and y from 8 to 15. The hat layer lies 32 pixels to its right, so its pixel at
// (40, 8) belongs over the face's top left pixel at (8, 8).
QByteArray skinPng()
{
    QImage skin(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined content. The fill is also what makes the rest of the hat layer
    // see-through, so that the face shows below it.
    skin.fill(Qt::transparent);
    for (int y = 8; y < 16; ++y) {
        for (int x = 8; x < 16; ++x)
            skin.setPixelColor(x, y, Qt::red); // face
    }
    skin.setPixelColor(40, 8, Qt::blue); // one pixel of hat over the face's corner
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    skin.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class MinecraftAccountTest : public QObject {
    Q_OBJECT

private slots:
    // The clock is static and thus shared by all accounts. It is set before each test function and
    // data row, and taken away again afterwards so that it does not outlast them.
    void init() { MinecraftAccount::setClock([] { return fixedNow; }); }
    void cleanup() { MinecraftAccount::setClock({}); }

    // Compares offlinePlayerUuid with what a Java program prints for the same names. The path of
    // Java and the jar come from the build as macros; without both, the test is skipped.
    void offlineUuidMatchesTheJdk()
    {
#if !defined(JAVA_PROGRAM) || !defined(OFFLINE_UUID_JAR)
        QSKIP("No JDK was found when this test was configured");
#else
        // The names go over one per line, so none of them may contain a line break. The empty name
        // is sent as an empty line and still has to get a UUID of its own.
        const QStringList names{"Steve", "steve", "", "with space", "Ünïcødé名前", "emoji 😀", "x:y"};
        QProcess java;
        java.start(QStringLiteral(JAVA_PROGRAM), {"-cp", QStringLiteral(OFFLINE_UUID_JAR), "OfflineUuid"});
        QVERIFY2(java.waitForStarted(), qPrintable(java.errorString()));
        java.write(names.join('\n').toUtf8() + '\n');
        // Ends the program's standard input, which tells it that no more names follow.
        java.closeWriteChannel();
        QVERIFY(java.waitForFinished(60000));
        QCOMPARE(java.exitCode(), 0);
        // Skipping empty parts drops the piece after the last line break. Had a name gone
        // unanswered, the size check below would end the test before the loop could index past the
        // list.
        const QStringList fromJdk = QString::fromLatin1(java.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(fromJdk.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(MinecraftAccount::offlinePlayerUuid(names.at(i)).toString(QUuid::WithoutBraces), fromJdk.at(i));
        // Letter case matters: the game treats Steve and steve as two players.
        QVERIFY(fromJdk.at(0) != fromJdk.at(1));
#endif
    }

    void offlineAccountIsMadeWhole()
    {
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        const AccountRecord &data = account->accountData();
        QCOMPARE(data.type, AccountType::Offline);
        QCOMPARE(data.gameToken.token, QString("0"));
        QCOMPARE(data.gameToken.validity, TokenValidity::Certain);
        QCOMPARE(data.gameToken.issueInstant, fixedNow);
        QCOMPARE(data.gameToken.extra.value("userName").toString(), QString("Steve"));
        // The client token is checked for its form only: 32 lowercase hex digits. Its value is not
        // fixed by the player name in this test.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(data.gameToken.extra.value("clientToken").toString()).hasMatch());
        QCOMPARE(data.profile.id, compact(MinecraftAccount::offlinePlayerUuid("Steve")));
        QCOMPARE(data.profile.validity, TokenValidity::Certain);
        // Logged in by whoever made it: the empty flow makes it certain.
        QCOMPARE(data.validity, TokenValidity::None);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(account->internalId()).hasMatch());
        // Two accounts of one name share the profile id, which is derived from the name, but must
        // differ in their internal id.
        QVERIFY(account->internalId() != MinecraftAccount::makeOfflineAccount("Steve")->internalId());
    }

    // The session string is expected as "token:", the game token, a colon and the profile id. For
    // example, token "0" and Steve's id give "token:0:" followed by the 32 digits of that id.
    void fillsSession_data()
    {
        QTest::addColumn<MinecraftAccount::Ptr>("account");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("playerName");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("userType");

        const QString steveId = compact(MinecraftAccount::offlinePlayerUuid("Steve"));
        QTest::newRow("offline") << MinecraftAccount::makeOfflineAccount("Steve") << "token:0:" + steveId << "0"
                                 << "Steve" << steveId << "offline";
        const QString id = "0123456789abcdef0123456789abcdef";
        QTest::newRow("microsoft") << microsoftAccount(id, "Alex", "game token") << "token:game token:" + id
                                   << "game token" << "Alex" << id << "msa";
        // An empty game token turns the whole session string into "-", while name and uuid are
        // still filled in.
        QTest::newRow("microsoft without game token")
            << microsoftAccount(id, "Alex", "") << "-" << "" << "Alex" << id << "msa";
        // With an empty profile id the session string ends at its second colon. The placeholder
        // then serves as the player name, and the uuid is the offline one of that placeholder, so
        // it is never blank.
        QTest::newRow("no profile") << microsoftAccount("", "", "t") << "token:t:" << "t" << "No Minecraft profile"
                                    << compact(MinecraftAccount::offlinePlayerUuid("No Minecraft profile")) << "msa";
    }

    void fillsSession()
    {
        QFETCH(MinecraftAccount::Ptr, account);
        auto session = std::make_shared<AuthSession>();
        // Set before the call, so that the last comparison can show that populateAuthSession
        // leaves it alone.
        session->launchMode = LaunchMode::Offline;
        account->populateAuthSession(session);
        QTEST(session->session, "session");
        QTEST(session->accessToken, "accessToken");
        QTEST(session->playerName, "playerName");
        QTEST(session->uuid, "uuid");
        QTEST(session->userType, "userType");
        QCOMPARE(session->launchMode, LaunchMode::Offline); // the caller's to set
    }

    // The rows come in pairs around each limit, so a changed limit shows up only if it moves past
    // one of them. The later rows cover what outranks the times: use, and how far the token is
    // trusted.
    void tellsWhenTokenNeedsRefresh_data()
    {
        QTest::addColumn<TokenValidity>("validity");
        QTest::addColumn<QDateTime>("issued");
        QTest::addColumn<QDateTime>("expires");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("needed");
        const TokenValidity certain = TokenValidity::Certain;
        // Without an expiry time the age decides: 13 hours is due, 11 hours is not.
        QTest::newRow("issued 13 hours ago, no expiry") << certain << fixedNow.addSecs(-13 * 3600) << QDateTime()
                                                        << false << true;
        QTest::newRow("issued 11 hours ago, no expiry") << certain << fixedNow.addSecs(-11 * 3600) << QDateTime()
                                                        << false << false;
        // With an expiry time the remaining time decides, even for a token issued just now: 2
        // hours left is due, 20 hours is not.
        QTest::newRow("expires in 2 hours") << certain << fixedNow << fixedNow.addSecs(2 * 3600) << false << true;
        QTest::newRow("expires in 20 hours") << certain << fixedNow << fixedNow.addSecs(20 * 3600) << false << false;
        // Expired a whole day ago, yet not due, because a claim is held on the account.
        QTest::newRow("expired but in use") << certain << fixedNow.addDays(-3) << fixedNow.addDays(-2) << true
                                            << false;
        // Issued now and valid for 24 hours, so only the Assumed validity can make this one due.
        QTest::newRow("read from the file") << TokenValidity::Assumed << fixedNow << fixedNow.addDays(1) << false
                                            << true;
        // Both times lie in the past, but with validity None there is nothing to refresh.
        QTest::newRow("nothing usable") << TokenValidity::None << fixedNow.addDays(-3) << fixedNow.addDays(-2)
                                        << false << false;
    }

    void tellsWhenTokenNeedsRefresh()
    {
        QFETCH(TokenValidity, validity);
        QFETCH(QDateTime, issued);
        QFETCH(QDateTime, expires);
        QFETCH(bool, inUse);
        const auto account = microsoftAccount("id", "Alex", "t");
        account->accountData().validity = validity;
        account->accountData().gameToken.issueInstant = issued;
        account->accountData().gameToken.notAfter = expires;
        // The claim lives until the function returns, so the account is still in use when
        // needsTokenRefresh is asked.
        std::optional<UseClaim> claim;
        if (inUse)
            claim.emplace(account);
        QTEST(account->needsTokenRefresh(), "needed");
    }

    // Walks the count through 0, 1, 2, 1, 0. Only the steps from 0 to 1 and from 1 to 0 may emit
    // changed, which makes two signals in all.
    void useCountSignalsOnlyAtTheEdges()
    {
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        QSignalSpy changed(account.get(), &MinecraftAccount::changed);
        auto first = std::make_unique<UseClaim>(account);
        QCOMPARE(changed.count(), 1);
        QVERIFY(account->isInUse());
        auto second = std::make_unique<UseClaim>(account);
        first.reset();
        QCOMPARE(changed.count(), 1);
        QVERIFY(account->isInUse());
        // Has to come before the reset, since the message is logged during it. The test also fails
        // if the message never appears.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("is no longer in use"));
        second.reset();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!account->isInUse());
        // A stray release neither signals nor wraps the count around.
        account->releaseUse();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!account->isInUse());
    }

    // No event loop runs between start and the checks, so the flow has to finish inside start
    // itself.
    void offlineLoginSucceedsAtOnce()
    {
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        // Both spies are attached before beginLogin, because activityChanged(true) is emitted
        // before the flow is started.
        QSignalSpy activity(account.get(), &MinecraftAccount::activityChanged);
        QSignalSpy changed(account.get(), &MinecraftAccount::changed);
        const AuthFlow::Ptr flow = account->beginLogin();
        QVERIFY(account->isActive());
        // While a login is under way, a second call hands back the same flow instead of making
        // another.
        QCOMPARE(account->beginLogin(), flow);
        QSignalSpy succeeded(flow.get(), &Task::succeeded);
        flow->start();
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(flow->statusText(), QString("Authentication task succeeded."));
        QCOMPARE(flow->detailsText(), QString("Finished all authentication steps"));
        QCOMPARE(account->accountState(), AccountState::Ready);
        QCOMPARE(account->accountData().validity, TokenValidity::Certain);
        QVERIFY(!account->isActive());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(activity.count(), 2);
        QCOMPARE(activity.at(0).at(0).toBool(), true);
        QCOMPARE(activity.at(1).at(0).toBool(), false);
    }

    // The flow is not started here: beginning the refresh is enough to make the account active,
    // and the second call must not announce it again.
    void secondRefreshReturnsTheRunningFlow()
    {
        const auto account = microsoftAccount("id", "Alex", "t");
        QSignalSpy activity(account.get(), &MinecraftAccount::activityChanged);
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        QCOMPARE(account->beginSilentRefresh(), flow);
        QCOMPARE(activity.count(), 1);
    }

    void refreshUnderAnotherClientIdIsDisabledAndKeepsTokens()
    {
        // Tokens of another application's client id cannot be refreshed; nothing is sent.
        const auto account = microsoftAccount("id", "Alex", "t");
        // Differs from the client id this build uses, which is what makes the flow end as
        // Disabled.
        account->accountData().msaClientId = "client id of an earlier build";
        QSignalSpy activity(account.get(), &MinecraftAccount::activityChanged);
        QSignalSpy changed(account.get(), &MinecraftAccount::changed);
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("failed:"));
        flow->start();
        QCOMPARE(flow->runState(), Task::RunState::Failed);
        QCOMPARE(flow->taskState(), AccountTaskState::Disabled);
        QCOMPARE(account->accountState(), AccountState::Disabled);
        QCOMPARE(account->errorString(), flow->failReason());
        QCOMPARE(account->accountData().msaToken.refreshToken, QString("msa refresh"));
        QCOMPARE(account->labelWithStatus(), QString("⚠ Alex"));
        // The tokens are untouched, so there is nothing to announce as changed. Only the activity
        // went on and off.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(activity.count(), 2);
        QVERIFY(!account->isActive());
    }

    // FailedHard clears the token strings and FailedGone keeps them, but both drop the validity to
    // None and emit changed. Offline and Disabled leave tokens and validity as they were.
    void reactsToHowTheFlowEnded_data()
    {
        QTest::addColumn<AccountType>("type");
        QTest::addColumn<AccountTaskState>("ending");
        QTest::addColumn<bool>("tokensCleared");
        QTest::addColumn<TokenValidity>("validity");
        QTest::addColumn<bool>("changed");
        const TokenValidity certain = TokenValidity::Certain;
        const TokenValidity none = TokenValidity::None;
        QTest::newRow("microsoft session expired") << AccountType::MSA << AccountTaskState::FailedHard << true << none
                                                   << true;
        QTest::newRow("offline session expired") << AccountType::Offline << AccountTaskState::FailedHard << true
                                                 << none << true;
        QTest::newRow("account gone") << AccountType::MSA << AccountTaskState::FailedGone << false << none << true;
        QTest::newRow("service unreachable") << AccountType::MSA << AccountTaskState::Offline << false << certain
                                             << false;
        QTest::newRow("client id changed") << AccountType::MSA << AccountTaskState::Disabled << false << certain
                                           << false;
    }

    void reactsToHowTheFlowEnded()
    {
        QFETCH(AccountType, type);
        QFETCH(AccountTaskState, ending);
        QFETCH(bool, tokensCleared);
        const auto account = microsoftAccount("id", "Alex", "game");
        // The record keeps its Microsoft and game tokens whatever the type, so each row can show
        // that one token is cleared and the other survives.
        account->accountData().type = type;
        QSignalSpy changed(account.get(), &MinecraftAccount::changed);
        QSignalSpy activity(account.get(), &MinecraftAccount::activityChanged);
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        // The flow is left in that state as a step would leave it; its failure reaches the account.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("failed while not running"));
        flow->changeState(ending, "the reason");
        account->authFailed("the reason");

        const AccountRecord &data = account->accountData();
        // The token that is cleared depends on the type: the Microsoft token for MSA, the game
        // token for an offline account.
        if (type == AccountType::MSA) {
            QCOMPARE(data.msaToken.token.isEmpty(), tokensCleared);
            QCOMPARE(data.msaToken.refreshToken.isEmpty(), tokensCleared);
            QCOMPARE(data.msaToken.extra.value("kept").toString(), QString("yes"));
            QCOMPARE(data.gameToken.token, QString("game"));
        } else {
            QCOMPARE(data.gameToken.token.isEmpty(), tokensCleared);
            QCOMPARE(data.msaToken.token, QString("msa access"));
        }
        QTEST(data.validity, "validity");
        QTEST(changed.count() == 1, "changed");
        QVERIFY(!account->isActive());
        QCOMPARE(activity.count(), 2);
    }

    // Working is not an end state, so a failure that arrives in it means the flow was stopped. The
    // account falls back to Unchecked and keeps its token, because nothing was learned about it.
    void stopWhileWorkingLeavesAccountUnchecked()
    {
        const auto account = microsoftAccount("id", "Alex", "game");
        QSignalSpy changed(account.get(), &MinecraftAccount::changed);
        const AuthFlow::Ptr flow = account->beginSilentRefresh();
        flow->changeState(AccountTaskState::Working, "half way");
        QCOMPARE(account->accountState(), AccountState::Working);
        account->authFailed("Aborted");
        QCOMPARE(account->accountState(), AccountState::Unchecked);
        QCOMPARE(account->accountData().msaToken.token, QString("msa access"));
        QCOMPARE(changed.count(), 0);
    }

    void labelMarksAccountsNeedingAttention_data()
    {
        QTest::addColumn<AccountState>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("unchecked") << AccountState::Unchecked << "Alex";
        QTest::newRow("working") << AccountState::Working << "Alex";
        QTest::newRow("offline") << AccountState::Offline << "Alex";
        QTest::newRow("ready") << AccountState::Ready << "Alex";
        QTest::newRow("disabled") << AccountState::Disabled << "⚠ Alex";
        QTest::newRow("errored") << AccountState::Errored << "⚠ Alex";
        QTest::newRow("expired") << AccountState::Expired << "⚠ Alex";
        QTest::newRow("gone") << AccountState::Gone << "⚠ Alex";
    }

    void labelMarksAccountsNeedingAttention()
    {
        QFETCH(AccountState, state);
        const auto account = microsoftAccount("id", "Alex", "t");
        // No flow is running, so the label has to come from the state stored in the record.
        account->accountData().accountState = state;
        QTEST(account->labelWithStatus(), "label");
    }

    void headIconShowsFaceUnderHat()
    {
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        account->accountData().profile.skin.data = skinPng();
        // The face is 8 pixels wide and the icon 24, so each skin pixel becomes a block of 3 by 3.
        // The point (1, 1) is the middle of the hat pixel's block, and (23, 23) lies in the last
        // face pixel, with a transparent hat above it.
        const QImage head = account->renderHeadIcon(24, 24).toImage();
        QCOMPARE(head.size(), QSize(24, 24));
        QCOMPARE(head.pixelColor(1, 1), QColor(Qt::blue)); // the hat's pixel, three times as wide
        QCOMPARE(head.pixelColor(23, 23), QColor(Qt::red));

        // Data that cannot be decoded must give a null pixmap, which callers can test for.
        account->accountData().profile.skin.data = "not an image";
        QVERIFY(account->renderHeadIcon(24, 24).isNull());
    }
};

// The icon test uses QPixmap, which needs a GUI application object, so the guiless main would not
// do here.
QTEST_MAIN(MinecraftAccountTest)
#include "MinecraftAccountTest.moc"
