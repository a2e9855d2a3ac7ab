/*
 * Runs a launch controller from start to end with its surroundings replaced by scripted ones:
 * dialogs that answer from fields and keep a journal, an instance whose launch is a single step, a
 * profiler and a managed-client check. A test fills in a Launch, lets it make and start the
 * controller, and then compares the recorded end, the journal and the session that reached the
 * instance. The fields are set before the controller starts, because it may ask its first question
 * at once. The managed-client check and the instance creator are static hooks, so a test that sets
 * one takes it out again through a scope guard. One test near the end uses LaunchFixture instead
 * and starts its test game.
 */
#include "minecraft/launch/LaunchController.h"

#include "core/settings/INISettingsObject.h"
#include "java/tools/BaseProfiler.h"
#include "java/tools/BaseProfilerFactory.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/launch/LaunchFixture.h"
#include "tests/minecraft/launch/TestInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// QtTest keeps the cells of a data table as QVariants, so addColumn and QFETCH need both enums
// declared as metatypes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(AccountState)
Q_DECLARE_METATYPE(LaunchMode)

namespace {

// The instance's own part of the launch: one step that ends as the test says.
class GameStep : public LaunchStep {
public:
    // Succeed and Fail end inside executeTask(). The other three leave the step running:
    // WaitForProceed until proceed() is called, RunUntilAborted until an abort, and RunUnabortable
    // without offering either way out.
    enum class Outcome { Succeed, Fail, WaitForProceed, RunUnabortable, RunUntilAborted };

    GameStep(LaunchTask *parent, Outcome outcome) : LaunchStep(parent), m_outcome(outcome) {}

    // Ends the step that executeTask() left waiting in the WaitForProceed case, so a launch held
    // for a profiler succeeds only after somebody has let it go on.
    void proceed() override { emitSucceeded(); }

protected:
    void executeTask() override
    {
        // Logged before the outcome is looked at, so every outcome leaves this line. The log test
        // uses it to mark where the controller's own lines stop.
        emit logLine(QStringLiteral("game started"), MessageLevel::Launcher);
        switch (m_outcome) {
        case Outcome::Succeed:
            emitSucceeded();
            break;
        case Outcome::Fail:
            emitFailed(QStringLiteral("Game crashed."));
            break;
        case Outcome::WaitForProceed:
            // Abortable has to be set before the signal: a receiver may react at once, for
            // instance by giving the launch up, and would otherwise meet a step that cannot be
            // aborted.
            setAbortable(true);
            emit readyForLaunch();
            break;
        // The step keeps running and stays unabortable, which is what makes the controller refuse
        // an abort without asking the user.
        case Outcome::RunUnabortable:
            break;
        case Outcome::RunUntilAborted:
            setAbortable(true);
            break;
        }
    }

private:
    Outcome m_outcome;
};

// An instance whose launch task is one game step, with the instance settings a launch reads.
class LaunchingInstance : public TestInstance {
public:
    explicit LaunchingInstance(const QString &rootDir) : TestInstance(rootDir)
    {
        // Registered here so that tests can set these keys before the launch. The defaults
        // describe an ordinary instance: no extra Java arguments, no account of its own and not
        // managed.
        SettingsObject *settings = settingsObject();
        settings->registerSettingKey(QStringLiteral("JvmArgs"), QString());
        settings->registerSettingKey(QStringLiteral("InstanceAccountId"), QString());
        settings->registerSettingKey(QStringLiteral("VeltraneManaged"), false);
    }

    LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession> session, std::shared_ptr<MinecraftTarget>) override
    {
        // Noted before the early return, so builtWith tells whether the controller got as far as
        // asking for a task, even when none is made. Tests for launches that stop earlier rely on
        // it staying null.
        builtWith = session;
        if (!buildsTask)
            return nullptr;
        auto task = LaunchTask::makeForInstance(this);
        task->addStepAtEnd(makeShared<GameStep>(task.get(), outcome));
        // The instance has to take its share before the local pointer goes out of scope, since the
        // caller receives only a raw pointer. Without this the task would be destroyed on return.
        // Dropping this share later, with keepLaunchTask(nullptr), is how a test makes the task
        // vanish in the middle of a launch.
        keepLaunchTask(task);
        return task.get();
    }

    bool buildsTask = true;
    GameStep::Outcome outcome = GameStep::Outcome::Succeed;
    std::shared_ptr<AuthSession> builtWith;
};

// Answers the controller's questions from a script and notes every box it was shown.
class ScriptedDialogs : public LaunchDialogs {
public:
    void setParentWidget(QWidget *) override {}
    // True stands for a launch started from the instance's own window, where the controller has no
    // need to open that window again.
    bool parentIsInstanceWindow() const override { return parentIsWindow; }
    // The page follows the colon and may be empty: "window:" is the plain window, "window:console"
    // the one opened on its console page.
    void openInstanceWindow(const QString &page) override { journal.append("window:" + page); }
    AccountChoice chooseAccount(const QString &message) override
    {
        // Journal first, then the hook, then the answer. The hook runs while the controller is
        // still waiting inside this call, so a test can change the world under an open dialog.
        journal.append("choose:" + message);
        if (onChoose)
            onChoose();
        return choice;
    }
    // The task is not run. The hook puts the account into the state a refresh would have left, and
    // refreshEnd says how the run ended, so the two can be set independently: an aborted refresh
    // can go with any account state.
    Task::RunState runTaskModal(Task *task, const QString &skipLabel) override
    {
        journal.append("refresh:" + skipLabel);
        refreshedTask = task;
        if (onRefresh)
            onRefresh();
        return refreshEnd;
    }
    bool askYesNoWarning(const QString &title, const QString &text) override
    {
        // Title and text are joined by a bar so that a test can match both with one string, as in
        // "warning:Account refresh failed|'Steve' has expired...".
        journal.append("warning:" + title + "|" + text);
        return warningAnswer;
    }
    bool askYesNoQuestion(const QString &title, const QString &) override
    {
        journal.append("question:" + title);
        return questionAnswer;
    }
    MinecraftAccount::Ptr signInMicrosoftAccount() override
    {
        journal.append("signin");
        // Null unless a test sets it, which stands for a sign-in the user cancelled.
        return signedIn;
    }
    bool setUpProfile(const MinecraftAccount::Ptr &account) override
    {
        journal.append("setup");
        // The hook gets the controller's own account object, so a test can write the new profile
        // into it just as a completed setup would. Without a hook the account stays without a
        // profile even though the answer is yes.
        if (onSetup)
            onSetup(account);
        return setupAccepted;
    }
    std::optional<QString> askOfflineName(const QString &title, const QString &message,
                                          const QString &name) override
    {
        // Only the title and the proposed name go into the journal. The message is long and is
        // kept apart in nameMessage, where tests check just its start and its end.
        journal.append("name:" + title + "|" + name);
        nameMessage = message;
        return nameAnswer;
    }
    void showCritical(const QString &title, const QString &text, bool overParent) override
    {
        // The prefix carries overParent: a box over the parent gives "critical:Error!|...", one
        // without gives "critical without parent:Error|...". A test that expects one form
        // therefore fails on the other.
        journal.append(QStringLiteral("critical%1:").arg(overParent ? "" : " without parent") + title + "|" + text);
    }
    bool waitForProfiler(const QString &title, const QString &, const QString &, const QString &) override
    {
        journal.append("wait:" + title);
        // The return value is the user's wish to leave the profiler off from the next launch on,
        // not whether this launch goes ahead.
        return disableProfiler;
    }
    // Both kinds of box get the same prefix, so a test can ask for a Java message without fixing
    // whether it blocks.
    void showModal(Kind, const QString &title, const QString &) override { journal.append("java:" + title); }
    void show(Kind, const QString &title, const QString &) override { journal.append("java:" + title); }

    QStringList journal;
    bool parentIsWindow = false;
    // Holds a null account and no wish for a new default until set, which amounts to closing the
    // selection dialog without a choice.
    AccountChoice choice;
    std::function<void()> onChoose;
    std::function<void()> onRefresh;
    Task::RunState refreshEnd = Task::RunState::Succeeded;
    Task *refreshedTask = nullptr;
    bool warningAnswer = true;
    bool questionAnswer = true;
    MinecraftAccount::Ptr signedIn;
    std::function<void(const MinecraftAccount::Ptr &)> onSetup;
    bool setupAccepted = true;
    // An empty optional means the user cancelled, which is different from an empty name. With this
    // default a launch that asks for a name goes on as "Chosen".
    std::optional<QString> nameAnswer = QStringLiteral("Chosen");
    QString nameMessage;
    bool disableProfiler = false;
};

// A profiler whose tool says ready, or gives the launch up, as soon as it is asked to begin.
class ScriptedProfiler : public BaseProfiler {
public:
    ScriptedProfiler(QObject *instance, QObject *parent, bool ready)
        : BaseProfiler(instance, nullptr, parent), m_ready(ready)
    {
    }
    // Either signal is emitted inside this call, so the controller must have connected to both
    // before it begins profiling, or the answer is lost and the launch hangs. The argument plays
    // no part.
    void beginProfiling(qint64) override
    {
        if (m_ready)
            emit readyToLaunch(QStringLiteral("listening on 8849"));
        else
            emit abortLaunch(QStringLiteral("port in use"));
    }

private:
    bool m_ready;
};

class ScriptedProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override { return QStringLiteral("Scripted"); }
    void registerSettings(SettingsObject &) override {}
    BaseExternalTool *createTool(QObject *instance, QObject *parent) override
    {
        // Reads ready at the time the tool is made, so the test has to set it before the launch
        // starts. The parent passed in takes the tool over, as is usual with QObjects.
        return new ScriptedProfiler(instance, parent, ready);
    }
    bool checkPath(const QString &, QString *) override { return true; }
    // An empty checkError passes the check. Any other text refuses the profiler before a tool is
    // begun, and that text ends up in the error box.
    bool check(QString *error) override { return checkError.isEmpty() || fail(error, checkError); }

    QString checkError;
    bool ready = true;
};

// Makes an account as if it had signed in earlier. An empty profileId stands for an account
// without a game profile. The account is in no list until a test inserts it.
MinecraftAccount::Ptr microsoftAccount(const QString &name, const QString &profileId, AccountState state,
                                       bool freshToken = true)
{
    auto account = makeShared<MinecraftAccount>();
    AccountRecord &data = account->accountData();
    data.profile.id = profileId;
    data.profile.name = name;
    data.gameToken.token = QStringLiteral("game-token");
    data.gameToken.issueInstant = QDateTime::currentDateTimeUtc();
    // The token has a day left in either case, so time does not decide whether a refresh is due. A
    // token that is not fresh differs only in its validity, which is Assumed instead of Certain.
    data.gameToken.notAfter = QDateTime::currentDateTimeUtc().addDays(1);
    data.validity = freshToken ? TokenValidity::Certain : TokenValidity::Assumed;
    data.accountState = state;
    return account;
}

// Flattens the log so that tests can compare single lines. A row may hold several lines and empty
// ones are dropped: a row "a\n\nb" followed by a row "c" gives a, b, c.
QStringList logLines(LaunchTask *task)
{
    QStringList lines;
    const auto model = task->ensureLogModel();
    for (int row = 0; row < model->rowCount(); ++row)
        lines.append(model->index(row).data().toString().split('\n', Qt::SkipEmptyParts));
    return lines;
}

// The managed-client check as a task that ends later, as the test says, or runs until aborted.
class ScriptedCheck : public Task {
public:
    enum class Outcome { Succeed, Fail, Hold };

    explicit ScriptedCheck(Outcome outcome) : m_outcome(outcome) {}

    bool abort() override
    {
        // Ending a task that is not running would report a second end or one without a start, so
        // only the running case emits. The answer is true either way, since nothing is left to
        // stop.
        if (isRunning())
            emitAborted();
        return true;
    }

protected:
    void executeTask() override
    {
        // No timer is set, so the task stays running after start() and only abort() ends it.
        if (m_outcome == Outcome::Hold)
            return;
        // Ends from the event loop, after executeTask() has returned, so the controller really has
        // to wait for the check and cannot lean on it being finished when start() returns. With
        // this as the context, a task destroyed first drops the call.
        QTimer::singleShot(0, this, [this] {
            if (m_outcome == Outcome::Succeed)
                emitSucceeded();
            else
                emitFailed(QStringLiteral("Cannot write client.jar: disk full"));
        });
    }

private:
    Outcome m_outcome;
};

// One launch with everything a controller talks to: services, accounts, an instance and the
// scripted dialogs, which the controller owns once made.
struct Launch {
    Launch()
        : global(dir.filePath("global.cfg")), instance(dir.path())
    {
        // The name dialog proposes this setting first and stores the answer in it, so the key has
        // to be registered even where a test leaves it empty.
        global.registerSettingKey(QStringLiteral("LastOfflinePlayerName"), QString());
        services.settings = &global;
        services.accountList = &accounts;
        // Made here, ahead of the controller, so that a test can script the answers before make()
        // hands the object over.
        dialogs = new ScriptedDialogs;
    }

    // Takes request, withInstance and listed as they are now, so later changes to them do not
    // reach the controller. Call it once per Launch: the dialogs pass to the controller here and
    // cannot be given to a second one. Use it directly when a test has to act between start and
    // end, otherwise let run() call it.
    LaunchController &make()
    {
        // withInstance wins over listed: when it is false the request carries no instance,
        // whatever else is set.
        request.instance = withInstance ? (listed ? listed : &instance) : nullptr;
        controller.reset(new LaunchController(request, std::unique_ptr<LaunchDialogs>(dialogs)));
        // Every host gets the same fixed address, handed back inside the call. The launch thus
        // needs no network, and the resolved addresses enter the log in a known order.
        controller->setHostLookup([](const QString &host, QObject *, std::function<void(const QHostInfo &)> done) {
            QHostInfo info;
            info.setHostName(host);
            info.setAddresses({QHostAddress(QStringLiteral("192.0.2.7"))});
            done(info);
        });
        // Attached before start(), because a launch can end inside start() and the recorder would
        // miss it.
        ends = std::make_unique<TaskEndRecorder>(controller.get());
        return *controller;
    }

    // Starts the controller and waits for its end.
    bool run()
    {
        if (!controller)
            make();
        controller->start();
        return QTest::qWaitFor([this] { return ends->ended(); });
    }

    QStringList endedWith() const { return ends->events; }
    QVariant instanceSetting(const QString &id) { return instance.settingsObject()->value(id); }
    void setInstanceSetting(const QString &id, const QVariant &value)
    {
        instance.settingsObject()->setValue(id, value);
    }

    // The order of these members matters in both directions. The directory comes first because
    // settings and instance live in it. The recorder and the controller come last, so they are
    // destroyed before the instance, accounts and services that the controller uses.
    QTemporaryDir dir;
    TestServices services;
    INISettingsObject global;
    AccountList accounts;
    LaunchingInstance instance;
    LaunchRequest request;
    bool withInstance = true;
    BaseInstance *listed = nullptr; // launched in place of the instance above
    // Readable for as long as the controller lives, which here is until the Launch itself goes, so
    // tests can still look at the journal after the end.
    ScriptedDialogs *dialogs; // owned by the controller once made
    shared_qobject_ptr<LaunchController> controller;
    std::unique_ptr<TaskEndRecorder> ends;
};

} // namespace

class LaunchControllerTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheAccount_data();
    void choosesTheAccount();
    void refreshesOnlyWhenNeeded_data();
    void refreshesOnlyWhenNeeded();
    void asksForTheOfflineName_data();
    void asksForTheOfflineName();
    void userGivingUpAbortsTheLaunch_data();
    void userGivingUpAbortsTheLaunch();
    void reauthenticationReplacesTheAccountObject();
    void profileSetupFillsTheSession();
    void logStartsWithVersionAndMode_data();
    void logStartsWithVersionAndMode();
    void preparationFailures_data();
    void preparationFailures();
    void managedInstanceWaitsForTheInstalledCheck_data();
    void managedInstanceWaitsForTheInstalledCheck();
    void abortingDuringTheCheckEndsOnce();
    void showsTheConsole_data();
    void showsTheConsole();
    void abortAsksBeforeKilling_data();
    void abortAsksBeforeKilling();
    void profilerHoldsTheLaunch_data();
    void profilerHoldsTheLaunch();
    void launchesTheGameEndToEnd();
    void failsWhenItsLaunchTaskDisappears();
    void instanceMovedDuringTheDialogsFailsTheLaunch_data();
    void instanceMovedDuringTheDialogsFailsTheLaunch();
};

void LaunchControllerTest::choosesTheAccount_data()
{
    QTest::addColumn<QString>("instanceAccountId");
    QTest::addColumn<int>("defaultRow");   // -1: no default account
    QTest::addColumn<int>("selectedRow");  // what the selection dialog gives; -1: nothing
    QTest::addColumn<bool>("makeDefault"); // its check box
    QTest::addColumn<int>("usedRow");      // -1: the launch fails for want of an account
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("offlineName"); // an offline launch for this player, when given

    // Rows of the account list are 0 for Alex and 1 for Bob. Here the default is Bob, yet the
    // instance names "alex-id", so row 0 is used and no dialog opens.
    QTest::newRow("instance account") << "alex-id" << 1 << -1 << false << 0 << false << "";
    QTest::newRow("instance account gone: default") << "gone-id" << 1 << -1 << false << 1 << false << "";
    QTest::newRow("no instance account: default") << "" << 1 << -1 << false << 1 << false << "";
    // The id matches nobody and there is no default, so both silent choices fall through and the
    // dialog decides: it gives row 0, Alex.
    QTest::newRow("no default: selection") << "gone-id" << -1 << 0 << false << 0 << true << "";
    QTest::newRow("selection made default") << "" << -1 << 1 << true << 1 << true << "";
    QTest::newRow("nothing selected") << "" << -1 << -1 << false << -1 << true << "";
    // Bob is the default and remains the account of the launch, while the player's name and id are
    // those of Steve.
    QTest::newRow("offline player, default account") << "" << 1 << -1 << false << 1 << false << "Steve";
    // usedRow -2: the named offline player, no account of the list
    QTest::newRow("offline player, no default") << "" << -1 << 0 << false << -2 << false << "Steve";
}

void LaunchControllerTest::choosesTheAccount()
{
    QFETCH(QString, instanceAccountId);
    QFETCH(int, defaultRow);
    QFETCH(int, selectedRow);
    QFETCH(bool, makeDefault);
    QFETCH(int, usedRow);
    QFETCH(bool, dialogShown);
    QFETCH(QString, offlineName);

    Launch launch;
    // The request carries no account in any row, which is what makes the controller look for one.
    // Mode and name are set only for the offline rows.
    if (!offlineName.isEmpty()) {
        launch.request.mode = LaunchMode::Offline;
        launch.request.offlineName = offlineName;
    }
    auto alex = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    // Gives Alex a known id that the instance setting can refer to. Bob keeps the one he was made
    // with.
    alex->accountData().profile.id = QStringLiteral("alex-id");
    launch.accounts.insertAccount(alex);
    launch.accounts.insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Bob")));
    if (defaultRow >= 0)
        launch.accounts.changeDefaultAccount(launch.accounts.at(defaultRow));
    launch.setInstanceSetting(QStringLiteral("InstanceAccountId"), instanceAccountId);
    // Set even in rows where no dialog is expected. If the controller asked by mistake, it would
    // get an answer and the journal check below would report it.
    launch.dialogs->choice = {selectedRow >= 0 ? launch.accounts.at(selectedRow) : nullptr, makeDefault};

    QVERIFY(launch.run());
    QCOMPARE(launch.dialogs->journal.contains("choose:Which account would you like to use?"), dialogShown);
    if (usedRow == -1) {
        QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("failed"));
        QCOMPARE(launch.controller->failReason(), QStringLiteral("No account selected for launch"));
        // The mode is settled only once there is an account, so a launch that stops here has none.
        QVERIFY(!launch.controller->actualMode());
        return;
    }
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    if (usedRow == -2) {
        // The account was made for this launch alone: it is an offline one, and the list still
        // counts two, so it was not stored there.
        QCOMPARE(launch.controller->account()->accountType(), AccountType::Offline);
        QCOMPARE(launch.instance.builtWith->playerName, offlineName);
        QCOMPARE(launch.accounts.count(), 2);
        return;
    }
    QCOMPARE(launch.controller->account(), launch.accounts.at(usedRow));
    // A name given for an offline launch is who plays, whichever offline account was chosen.
    const auto player = offlineName.isEmpty() ? launch.accounts.at(usedRow)
                                              : MinecraftAccount::makeOfflineAccount(offlineName);
    // Name and id are compared with an account made separately from the same name, so this relies
    // on equal names giving equal offline ids. For the row with Bob as default and Steve as
    // player, the session shows Steve's name and id but still points to Bob's account.
    QCOMPARE(launch.instance.builtWith->playerName, player->profileName());
    QCOMPARE(launch.instance.builtWith->uuid, player->profileId());
    QCOMPARE(launch.instance.builtWith->account, launch.accounts.at(usedRow));
    if (makeDefault)
        QCOMPARE(launch.accounts.defaultAccount(), launch.accounts.at(usedRow));
}

void LaunchControllerTest::refreshesOnlyWhenNeeded_data()
{
    QTest::addColumn<bool>("offlineAccount");
    QTest::addColumn<AccountState>("state");
    QTest::addColumn<bool>("freshToken");
    QTest::addColumn<LaunchMode>("requested");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<LaunchMode>("actual");

    const auto normal = LaunchMode::Normal;
    const auto offline = LaunchMode::Offline;
    // An offline account has nothing to refresh, so its state is ignored and both requests go
    // straight through in the mode asked for.
    QTest::newRow("offline account, online request") << true << AccountState::Unchecked << true << normal << false << normal;
    QTest::newRow("offline account, offline request") << true << AccountState::Unchecked << true << offline << false << offline;
    QTest::newRow("ready, fresh token") << false << AccountState::Ready << true << normal << false << normal;
    // Compare with the next row: an old token calls for a refresh only when the launch is to be
    // online. Offline the token is not needed.
    QTest::newRow("ready, old token") << false << AccountState::Ready << false << normal << true << normal;
    QTest::newRow("ready, old token, offline request") << false << AccountState::Ready << false << offline << false << offline;
    // A state other than Ready is refreshed even for an offline request, unlike an old token on a
    // Ready account.
    QTest::newRow("unchecked, offline request") << false << AccountState::Unchecked << true << offline << true << offline;
    QTest::newRow("errored") << false << AccountState::Errored << true << normal << true << normal;
    // The Offline state is one from an earlier refresh. It gets a new try, and since that try
    // leaves the account Ready, the launch is online after all.
    QTest::newRow("offline state, online request") << false << AccountState::Offline << true << normal << true << normal;
}

void LaunchControllerTest::refreshesOnlyWhenNeeded()
{
    QFETCH(bool, offlineAccount);
    QFETCH(AccountState, state);
    QFETCH(bool, freshToken);
    QFETCH(LaunchMode, requested);
    QFETCH(bool, refreshed);
    QFETCH(LaunchMode, actual);

    Launch launch;
    const auto account = offlineAccount ? MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"))
                                        : microsoftAccount(QStringLiteral("Steve"), QStringLiteral("steve-id"),
                                                           state, freshToken);
    launch.request.account = account;
    launch.request.mode = requested;
    // Given in every row so that offline launches need no name dialog, which would otherwise mix a
    // second question into a test about refreshing.
    launch.request.offlineName = QStringLiteral("Caller");
    // Every refresh succeeds, which is why the actual mode equals the requested one in each row.
    // The fallback to offline after a failed refresh has its own test.
    launch.dialogs->onRefresh = [account] { account->accountData().accountState = AccountState::Ready; };

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    // "Abort" is the label the controller gives to the button that leaves the refresh, so this
    // also fixes the wording.
    QCOMPARE(launch.dialogs->journal.contains("refresh:Abort"), refreshed);
    QCOMPARE(launch.controller->actualMode(), std::optional(actual));
    QCOMPARE(launch.instance.builtWith->launchMode, actual);
    // Neither an offline account nor a caller's name leads to the name dialog.
    QVERIFY(!launch.dialogs->journal.join('\n').contains("name:"));
    // An offline account plays as the caller's player when the launch is offline.
    if (offlineAccount)
        QCOMPARE(launch.instance.builtWith->playerName,
                 requested == LaunchMode::Offline ? QStringLiteral("Caller") : QStringLiteral("Alex"));
}

void LaunchControllerTest::asksForTheOfflineName_data()
{
    QTest::addColumn<LaunchMode>("requested");
    QTest::addColumn<QNetworkReply::NetworkError>("lastError");
    QTest::addColumn<QString>("lastName"); // "LastOfflinePlayerName"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("proposed");

    const QString choose = QStringLiteral("Choose your offline mode player name");
    // With no last name stored, the dialog proposes the account's profile name, Steve. The next
    // row stores one, and that goes first.
    QTest::newRow("offline request") << LaunchMode::Offline << QNetworkReply::NoError << "" << "Player name" << choose
                                     << "Steve";
    QTest::newRow("offline request, last name") << LaunchMode::Offline << QNetworkReply::NoError << "Herobrine"
                                                << "Player name" << choose << "Herobrine";
    QTest::newRow("no network") << LaunchMode::Normal << QNetworkReply::HostNotFoundError << "" << "No internet connection"
                                << "You are not connected to the Internet" << "Steve";
    // The numbers in these two row names are the values of Qt's NetworkError enum, not HTTP codes:
    // InternalServerError is 401 and UnknownServerError is 499. They are the two ends of Qt's
    // range for server errors, so both must lead to the message about the servers and not to the
    // one about the connection.
    QTest::newRow("server error 401") << LaunchMode::Normal << QNetworkReply::InternalServerError << ""
                                      << "Auth servers offline" << "The Minecraft authentication servers" << "Steve";
    QTest::newRow("server error 499") << LaunchMode::Normal << QNetworkReply::UnknownServerError << ""
                                      << "Auth servers offline" << "The Minecraft authentication servers" << "Steve";
}

void LaunchControllerTest::asksForTheOfflineName()
{
    QFETCH(LaunchMode, requested);
    QFETCH(QNetworkReply::NetworkError, lastError);
    QFETCH(QString, lastName);
    QFETCH(QString, title);
    QFETCH(QString, messageStart);
    QFETCH(QString, proposed);

    Launch launch;
    launch.global.setValue(QStringLiteral("LastOfflinePlayerName"), lastName);
    // Online requests refresh the old token; the refresh finds no service and leaves it Offline.
    const auto account = microsoftAccount(QStringLiteral("Steve"), QStringLiteral("steve-id"), AccountState::Ready, false);
    launch.request.account = account;
    launch.request.mode = requested;
    // Runs only for the Normal rows. An offline request with a Ready account skips the refresh, so
    // lastError has no effect there and the title stays "Player name".
    launch.dialogs->onRefresh = [account, lastError] {
        account->accountData().accountState = AccountState::Offline;
        account->accountData().lastNetworkError = lastError;
    };

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    // Offline in every row, also where online was asked for: an account that is Offline after its
    // refresh turns the launch into an offline one instead of failing it.
    QCOMPARE(launch.controller->actualMode(), std::optional(LaunchMode::Offline));
    QVERIFY2(launch.dialogs->journal.contains("name:" + title + "|" + proposed),
             qPrintable(launch.dialogs->journal.join('\n')));
    QVERIFY2(launch.dialogs->nameMessage.startsWith(messageStart), qPrintable(launch.dialogs->nameMessage));
    // The explanation of an error comes first and the request for a name is added after it. For a
    // plain offline request the message begins and ends with the same sentence.
    QVERIFY(launch.dialogs->nameMessage.endsWith(QStringLiteral("Choose your offline mode player name")));

    const auto session = launch.instance.builtWith;
    QCOMPARE(session->playerName, QStringLiteral("Chosen"));
    // The account does hold a token, "game-token", but an offline session must not carry it: both
    // fields get fixed fillers instead.
    QCOMPARE(session->session, QStringLiteral("-"));
    QCOMPARE(session->accessToken, QStringLiteral("0"));
    // The answer is stored for the next time, replacing both an empty value and "Herobrine".
    QCOMPARE(launch.global.value(QStringLiteral("LastOfflinePlayerName")).toString(), QStringLiteral("Chosen"));
}

void LaunchControllerTest::userGivingUpAbortsTheLaunch_data()
{
    QTest::addColumn<QString>("giveUp");
    QTest::newRow("refresh aborted") << "refresh";
    QTest::newRow("reauthentication declined") << "warning";
    QTest::newRow("reauthentication cancelled") << "signin";
    QTest::newRow("profile setup cancelled") << "setup";
    QTest::newRow("name cancelled") << "name";
}

void LaunchControllerTest::userGivingUpAbortsTheLaunch()
{
    QFETCH(QString, giveUp);

    Launch launch;
    // A launch asks for profile setup only if the account has no profile id, so this row alone
    // leaves it empty.
    const bool noProfile = giveUp == "setup";
    const auto account = microsoftAccount(QStringLiteral("Steve"), noProfile ? QString() : QStringLiteral("steve-id"),
                                          AccountState::Unchecked);
    launch.request.account = account;
    // Starting from Unchecked forces a refresh, and the state it leaves decides which question
    // comes next: Offline leads to the name, Ready without a profile to the setup, and Expired to
    // the reauthentication warning.
    const AccountState afterRefresh = giveUp == "name" ? AccountState::Offline
                                      : noProfile      ? AccountState::Ready
                                                       : AccountState::Expired;
    launch.dialogs->onRefresh = [account, afterRefresh] { account->accountData().accountState = afterRefresh; };
    // Ends the refresh itself as aborted. The account is set to Expired in this row too, but the
    // launch is over before that matters.
    if (giveUp == "refresh")
        launch.dialogs->refreshEnd = Task::RunState::Aborted;
    // In the "signin" row the warning is accepted, and the sign-in then returns the default null
    // account, which counts as cancelled.
    launch.dialogs->warningAnswer = giveUp != "warning";
    // Setup and name are refused in every row. Rows that stop at another question are not
    // affected, since their account does not lead there.
    launch.dialogs->setupAccepted = false;
    launch.dialogs->nameAnswer.reset();

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("aborted"));
    // Giving up at any of these questions must come before the instance is asked for a launch
    // task.
    QVERIFY(!launch.instance.builtWith);
    if (afterRefresh == AccountState::Expired && giveUp != "refresh")
        QVERIFY(launch.dialogs->journal.contains(
            "warning:Account refresh failed|'Steve' has expired and needs to be reauthenticated. Do you want to "
            "reauthenticate this account?"));
}

void LaunchControllerTest::reauthenticationReplacesTheAccountObject()
{
    Launch launch;
    // Neither account has a game profile: looking the old one up by profile id would find the
    // other one first.
    const auto other = microsoftAccount(QStringLiteral("Other"), QString(), AccountState::Ready);
    const auto old = microsoftAccount(QStringLiteral("Old"), QString(), AccountState::Unchecked);
    launch.accounts.insertAccount(other);
    launch.accounts.insertAccount(old);
    // The request names no account and the instance has none of its own, so the default is how the
    // controller comes to use the old one.
    launch.accounts.changeDefaultAccount(old);
    // Gone leads to the same warning as Expired. The scripted answer to it is yes by default, so
    // the sign-in follows and returns the fresh account.
    launch.dialogs->onRefresh = [old] { old->accountData().accountState = AccountState::Gone; };
    const auto fresh = microsoftAccount(QStringLiteral("Fresh"), QStringLiteral("fresh-id"), AccountState::Ready);
    launch.dialogs->signedIn = fresh;

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    // The new account takes the row of the old one: still two entries, with Other untouched in row
    // 0. An appended account would give three, and a lookup by the empty profile id would have
    // replaced row 0.
    QCOMPARE(launch.accounts.count(), 2);
    QCOMPARE(launch.accounts.at(0), other);
    QCOMPARE(launch.accounts.at(1), fresh);
    // The default has to follow the replacement, otherwise it would refer to an account that has
    // left the list.
    QCOMPARE(launch.accounts.defaultAccount(), fresh);
    QCOMPARE(launch.controller->account(), fresh);
    QCOMPARE(launch.instance.builtWith->playerName, QStringLiteral("Fresh"));
}

void LaunchControllerTest::profileSetupFillsTheSession()
{
    Launch launch;
    const auto account = microsoftAccount(QStringLiteral("Steve"), QString(), AccountState::Ready);
    launch.request.account = account;
    // The account starts Ready but without a profile id, so no refresh happens and setup is the
    // only question. The hook plays the user who picks a new name.
    launch.dialogs->onSetup = [](const MinecraftAccount::Ptr &set) {
        set->accountData().profile.id = QStringLiteral("0123456789abcdef0123456789abcdef");
        set->accountData().profile.name = QStringLiteral("NewName");
    };

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    const auto session = launch.instance.builtWith;
    // The session must be filled after the setup. Filled before it, the name would still be Steve
    // and the id empty.
    QCOMPARE(session->playerName, QStringLiteral("NewName"));
    QCOMPARE(session->uuid, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The session string is put together from the word "token", the game token and the profile id,
    // so a missing id would show here as well.
    QCOMPARE(session->session, QStringLiteral("token:game-token:0123456789abcdef0123456789abcdef"));
}

void LaunchControllerTest::logStartsWithVersionAndMode_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::newRow("online") << LaunchMode::Normal;
    QTest::newRow("offline") << LaunchMode::Offline;
}

void LaunchControllerTest::logStartsWithVersionAndMode()
{
    QFETCH(LaunchMode, mode);
    const bool online = mode == LaunchMode::Normal;

    Launch launch;
    // Four different hosts, so that each lookup can be told apart in the log and a repeated or
    // skipped one changes the list.
    launch.services.login.msaAuthorityBase = QStringLiteral("https://login.example/");
    launch.services.login.sessionServerBase = QStringLiteral("https://session.example/");
    launch.services.login.textureHttpsBase = QStringLiteral("https://textures.example/");
    launch.services.login.minecraftServicesBase = QStringLiteral("https://api.example/");
    launch.request.account = microsoftAccount(QStringLiteral("Steve"), QStringLiteral("steve-id"), AccountState::Ready);
    launch.request.mode = mode;
    launch.request.offlineName = QStringLiteral("Caller");

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    // The instance still keeps its launch task after the end, which is why the log can be read
    // now.
    const QStringList lines = logLines(launch.instance.launchTask());
    const BuildInfo &build = BuildInfo::current();
    QStringList expected{QStringLiteral("%1 version: %2 (%3)").arg(build.displayName, build.versionText(),
                                                                   build.buildPlatform),
                         online ? QStringLiteral("Launched instance in online mode")
                                : QStringLiteral("Launched instance in offline mode")};
    if (online) {
        // The order is part of the check. Online the whole log is eleven lines: two opening lines,
        // two for each of the four hosts and the game's own. Offline no host is looked up and
        // three lines remain.
        for (const QString host : {"login.example", "session.example", "textures.example", "api.example"})
            expected << host + QStringLiteral(" resolves to:") << QStringLiteral("  192.0.2.7");
    }
    expected << QStringLiteral("game started");
    QCOMPARE(lines, expected);
}

void LaunchControllerTest::preparationFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown"); // a journal entry; empty: none

    QTest::newRow("no instance") << "instance" << "No instance specified!" << "";
    // Only the start of the journal entry is fixed, because a Java box is noted under its title
    // and the title is not what this row is about.
    QTest::newRow("memory in Java arguments") << "jvmargs" << "Invalid Java arguments specified. Please fix this first."
                                              << "java:";
    // The instance is managed but no check is installed, so its files cannot be vouched for and
    // the launch must not go on. This needs the static hook to be empty, which is why the tests
    // that set it clean up after themselves.
    QTest::newRow("managed without check")
        << "managed" << "The client files of the managed instance"
        << "critical:Veltrane Client update failed|The client files of the managed instance";
    QTest::newRow("no launch task") << "launcher" << "Couldn't instantiate a launcher." << "";
}

void LaunchControllerTest::preparationFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, shown);

    Launch launch;
    // An offline account with an online request raises no question about the account, so the fault
    // under test is the first thing that can stop the launch.
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    launch.withInstance = fault != "instance";
    if (fault == "jvmargs")
        launch.setInstanceSetting(QStringLiteral("JvmArgs"), QStringLiteral("-Xmx4G -Dsafe=1"));
    if (fault == "managed")
        launch.setInstanceSetting(QStringLiteral("VeltraneManaged"), true);
    launch.instance.buildsTask = fault != "launcher";

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("failed"));
    // Compared by its start, since the managed row gives only the first words of a longer message.
    // The journal is joined below for the same reason.
    QVERIFY2(launch.controller->failReason().startsWith(reason), qPrintable(launch.controller->failReason()));
    if (!shown.isEmpty())
        QVERIFY2(launch.dialogs->journal.join('\n').contains(shown), qPrintable(launch.dialogs->journal.join('\n')));
    QVERIFY(!launch.instance.isRunning());
}

void LaunchControllerTest::managedInstanceWaitsForTheInstalledCheck_data()
{
    QTest::addColumn<QString>("check"); // "none": the check has nothing to run
    QTest::addColumn<QStringList>("ended");
    QTest::addColumn<QString>("shown"); // a journal entry; empty: none

    QTest::newRow("check succeeds") << "succeed" << TaskEndRecorder::endedWith("succeeded") << "";
    // An installed check may return no task at all, meaning there is nothing to do. That lets the
    // launch go on, in contrast to having no check installed.
    QTest::newRow("nothing to check") << "none" << TaskEndRecorder::endedWith("succeeded") << "";
    QTest::newRow("check fails") << "fail" << TaskEndRecorder::endedWith("failed")
                                 << "critical:Veltrane Client update failed|Cannot write client.jar: disk full";
}

void LaunchControllerTest::managedInstanceWaitsForTheInstalledCheck()
{
    QFETCH(QString, check);
    QFETCH(QStringList, ended);
    QFETCH(QString, shown);

    Launch launch;
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    launch.setInstanceSetting(QStringLiteral("VeltraneManaged"), true);
    BaseInstance *checked = nullptr;
    LaunchController::setManagedClientCheck([&checked, check](BaseInstance *instance) -> Task::Ptr {
        // Noted so the test can show that the check was asked about this very instance.
        checked = instance;
        if (check == "none")
            return {};
        return makeShared<ScriptedCheck>(check == "succeed" ? ScriptedCheck::Outcome::Succeed
                                                            : ScriptedCheck::Outcome::Fail);
    });
    // The hook is static and its function refers to a local variable here. Declared after that
    // variable, the guard clears the hook first, also when a failed QVERIFY returns early.
    const auto uninstall = qScopeGuard([] { LaunchController::setManagedClientCheck({}); });

    QVERIFY(launch.run());
    QCOMPARE(checked, &launch.instance);
    QCOMPARE(launch.endedWith(), ended);
    // The game runs only after a check that succeeded.
    QCOMPARE(bool(launch.instance.builtWith), check != "fail");
    if (!shown.isEmpty()) {
        // The task's own failure reason becomes that of the launch and is also the text of the
        // error box, without anything put in front.
        QCOMPARE(launch.controller->failReason(), QStringLiteral("Cannot write client.jar: disk full"));
        QVERIFY2(launch.dialogs->journal.contains(shown), qPrintable(launch.dialogs->journal.join('\n')));
    }
}

void LaunchControllerTest::abortingDuringTheCheckEndsOnce()
{
    Launch launch;
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    launch.setInstanceSetting(QStringLiteral("VeltraneManaged"), true);
    // A QPointer watches the task without keeping it alive, so the controller has to hold its own
    // share for the check to stay running.
    QPointer<Task> running;
    LaunchController::setManagedClientCheck([&running](BaseInstance *) -> Task::Ptr {
        auto task = makeShared<ScriptedCheck>(ScriptedCheck::Outcome::Hold);
        running = task.get();
        return task;
    });
    const auto uninstall = qScopeGuard([] { LaunchController::setManagedClientCheck({}); });

    // Not run(), because the held check would not end by itself and the wait would time out.
    launch.make().start();
    // Checked without waiting: with an offline account nothing is asked, and the check is already
    // running when start() returns.
    QVERIFY(running && running->isRunning());
    QVERIFY(launch.controller->abort());
    QTRY_VERIFY(launch.ends->ended());
    // The recorder lists every end it saw. The aborted check reports back to a controller that is
    // itself being aborted, and this comparison fails if the two lead to a second end.
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("aborted"));
    QVERIFY(!launch.instance.builtWith);
}

void LaunchControllerTest::showsTheConsole_data()
{
    QTest::addColumn<bool>("showConsole");
    QTest::addColumn<bool>("parentIsWindow");
    QTest::addColumn<bool>("showOnError");
    QTest::addColumn<bool>("gameFails");
    QTest::addColumn<QStringList>("windows");

    // The console setting opens the plain window, with no page named. The failure row further down
    // opens it on the console page.
    QTest::newRow("console setting") << true << false << false << false << QStringList{"window:"};
    // The window is already there as the parent, so no second one is opened.
    QTest::newRow("console setting, window is parent") << true << true << false << false << QStringList{};
    QTest::newRow("failure with console on error") << false << false << true << true << QStringList{"window:console"};
    QTest::newRow("failure without console on error") << false << false << false << true << QStringList{};
    QTest::newRow("success with console on error") << false << false << true << false << QStringList{};
}

void LaunchControllerTest::showsTheConsole()
{
    QFETCH(bool, showConsole);
    QFETCH(bool, parentIsWindow);
    QFETCH(bool, showOnError);
    QFETCH(bool, gameFails);
    QFETCH(QStringList, windows);

    Launch launch;
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    launch.setInstanceSetting(QStringLiteral("ShowConsole"), showConsole);
    launch.setInstanceSetting(QStringLiteral("ShowConsoleOnError"), showOnError);
    launch.dialogs->parentIsWindow = parentIsWindow;
    launch.instance.outcome = gameFails ? GameStep::Outcome::Fail : GameStep::Outcome::Succeed;

    QVERIFY(launch.run());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith(gameFails ? "failed" : "succeeded"));
    // The step's reason passes through the launch task to the controller unchanged.
    if (gameFails)
        QCOMPARE(launch.controller->failReason(), QStringLiteral("Game crashed."));
    // Only the window entries are kept, and the whole list is compared, so a window opened twice
    // fails as well as one that is missing.
    QCOMPARE(launch.dialogs->journal.filter("window:"), windows);
}

void LaunchControllerTest::abortAsksBeforeKilling_data()
{
    QTest::addColumn<bool>("abortable");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("killed");

    // The scripted answer is yes, yet nothing is killed: whether the step can be aborted is
    // settled first, and the user is not asked about something that cannot be done.
    QTest::newRow("step cannot be aborted") << false << true << false << false;
    QTest::newRow("user keeps the game") << true << false << true << false;
    QTest::newRow("user kills the game") << true << true << true << true;
}

void LaunchControllerTest::abortAsksBeforeKilling()
{
    QFETCH(bool, abortable);
    QFETCH(bool, confirm);
    QFETCH(bool, asked);
    QFETCH(bool, killed);

    Launch launch;
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    launch.instance.outcome = abortable ? GameStep::Outcome::RunUntilAborted : GameStep::Outcome::RunUnabortable;
    launch.dialogs->questionAnswer = confirm;
    LaunchController &controller = launch.make();
    QVERIFY2(controller.abort(), "nothing to kill before the launch runs");

    controller.start();
    // The game has to be under way before the abort. With no launch task yet, the abort would take
    // the earlier path, where there is nothing to kill and no question.
    QTRY_VERIFY(launch.instance.launchTask());
    QCOMPARE(controller.abort(), killed);
    QCOMPARE(launch.dialogs->journal.contains("question:Kill Minecraft?"), asked);
    if (killed) {
        QTRY_VERIFY(launch.ends->ended());
        // A killed game ends the controller as failed, not aborted. Aborted is how a launch ends
        // when the user gives up during its preparation.
        QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("failed"));
        QVERIFY(!launch.instance.isRunning());
    } else {
        // A refused abort must leave both sides running: the controller may not end while its game
        // goes on.
        QVERIFY(controller.isRunning());
        QVERIFY(launch.instance.isRunning());
    }
}

void LaunchControllerTest::profilerHoldsTheLaunch_data()
{
    QTest::addColumn<QString>("checkError");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("disableNextTime");
    QTest::addColumn<QString>("shown");

    // The two ready rows differ only in the answer to the waiting box, which changes the stored
    // setting but not this launch.
    QTest::newRow("ready") << "" << true << false << "wait:Waiting.";
    QTest::newRow("ready, disabled next time") << "" << true << true << "wait:Waiting.";
    QTest::newRow("check fails") << "JProfiler not found" << true << false
                                 << "critical:Error!|Profiler check for Scripted failed: JProfiler not found";
    // This box has no parent and a different title from the one for a failed check, which the
    // journal entry keeps apart.
    QTest::newRow("profiler gives up") << "" << false << false
                                       << "critical without parent:Error|Couldn't start the profiler: port in use";
}

void LaunchControllerTest::profilerHoldsTheLaunch()
{
    QFETCH(QString, checkError);
    QFETCH(bool, ready);
    QFETCH(bool, disableNextTime);
    QFETCH(QString, shown);

    Launch launch;
    auto factory = std::make_shared<ScriptedProfilerFactory>();
    factory->checkError = checkError;
    factory->ready = ready;
    launch.request.profiler = factory;
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    launch.setInstanceSetting(QStringLiteral("Profiler"), QStringLiteral("scripted"));
    // The step stops at readyForLaunch, which is the point where the profiler is begun. Only after
    // the profiler is ready and the waiting box is closed does the controller let the step
    // proceed.
    launch.instance.outcome = GameStep::Outcome::WaitForProceed;
    launch.dialogs->disableProfiler = disableNextTime;

    QVERIFY(launch.run());
    QVERIFY2(launch.dialogs->journal.contains(shown), qPrintable(launch.dialogs->journal.join('\n')));
    // Both conditions are needed: an error text stops the launch even with ready set, and an empty
    // one with ready false stops it at the profiler's own answer.
    const bool launched = checkError.isEmpty() && ready;
    if (launched) {
        QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("succeeded"));
    } else {
        QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("failed"));
        QCOMPARE(launch.controller->failReason(), QStringLiteral("Profiler startup failed!"));
        // The game step was already waiting when the profiler failed, so the instance may take a
        // little longer than the controller to stop. Hence the wait.
        QTRY_VERIFY(!launch.instance.isRunning());
    }
    // Disabling empties the setting. The other rows, failures included, must leave it as it was.
    QCOMPARE(launch.instanceSetting(QStringLiteral("Profiler")).toString(),
             disableNextTime ? QString() : QStringLiteral("scripted"));
}

void LaunchControllerTest::launchesTheGameEndToEnd()
{
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openTestGame(false);
    QVERIFY2(instance, qPrintable(env.error()));

    const MinecraftAccount::Ptr account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    LaunchRequest request;
    request.instance = instance.get();
    request.account = account;
    auto *dialogs = new ScriptedDialogs;
    shared_qobject_ptr<LaunchController> controller(
        new LaunchController(request, std::unique_ptr<LaunchDialogs>(dialogs)));
    // Returns a result without addresses, again inside the call, so the test does not touch the
    // network.
    controller->setHostLookup([](const QString &host, QObject *, std::function<void(const QHostInfo &)> done) {
        QHostInfo info;
        info.setHostName(host);
        done(info);
    });
    TaskEndRecorder ends(controller.get());
    bool claimedWhileRunning = false;
    // The claim on the account is gone again by the end, so it can only be seen in passing. The
    // flag collects what isInUse() says at each change and stays true once it has been.
    connect(account.get(), &MinecraftAccount::changed, this, [&] { claimedWhileRunning |= account->isInUse(); });
    controller->start();
    // Gives the launch twenty seconds, where QTRY_VERIFY by itself would wait five.
    QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 20000);

    LaunchTask *task = instance->launchTask();
    QVERIFY(task);
    const QStringList lines = logLines(task);
    // Comes before the detailed checks so that a failure prints the reason together with the
    // complete log.
    QVERIFY2(controller->wasSuccessful(), qPrintable(controller->failReason() + '\n' + lines.join('\n')));
    QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
    QVERIFY(lines.value(0).startsWith(BuildInfo::current().displayName + " version: "));
    // The account is an offline one, but the request keeps its default mode. The log names the
    // mode of the launch, not the type of the account.
    QCOMPARE(lines.value(1), QStringLiteral("Launched instance in online mode"));
    QVERIFY2(lines.contains(QStringLiteral("arg:Alex")), qPrintable(lines.join('\n')));
    // The two checks belong together: the account was claimed at some point of the launch and has
    // been released now that it is over.
    QVERIFY(claimedWhileRunning);
    QVERIFY(!account->isInUse());
    QVERIFY(!instance->isRunning());
    QVERIFY(dialogs->journal.filter("critical").isEmpty());
}

// The launch task goes while the game runs (its instance dropped it): the controller must not
// wait for an end that will never come.
void LaunchControllerTest::failsWhenItsLaunchTaskDisappears()
{
    Launch launch;
    launch.request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    // The step would run on by itself, so the loss of the task is the only thing here that can end
    // the launch.
    launch.instance.outcome = GameStep::Outcome::RunUntilAborted;
    launch.instance.assignName(QStringLiteral("My Pack"));
    LaunchController &controller = launch.make();
    controller.start();
    QTRY_VERIFY(launch.instance.launchTask());
    // Watches the task without holding it, so the check below proves that the instance had the
    // last share and the controller kept none.
    const QPointer<LaunchTask> task = launch.instance.launchTask();
    launch.instance.keepLaunchTask(nullptr);

    QTRY_VERIFY(launch.ends->ended());
    QVERIFY(task.isNull());
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("failed"));
    // The reason has to name the instance, since there is no task left that could give one of its
    // own.
    QCOMPARE(controller.failReason(), QStringLiteral("The launch of My Pack was cut off before it ended."));
    QVERIFY(!launch.instance.isRunning());
    // The instance must be free for another launch even though its task did not end in the regular
    // way.
    QVERIFY(!launch.instance.isBusy());
}

void LaunchControllerTest::instanceMovedDuringTheDialogsFailsTheLaunch_data()
{
    QTest::addColumn<QString>("renamedTo"); // empty: the folder is removed
    QTest::newRow("folder renamed") << QStringLiteral("renamed");
    QTest::newRow("folder removed") << QString();
}

// The user moves the instance folder while the account dialog is open: the list reloads, yet
// the launch still holds the instance and must end on it, not on freed memory.
void LaunchControllerTest::instanceMovedDuringTheDialogsFailsTheLaunch()
{
    QFETCH(QString, renamedTo);
    Launch launch;
    const QString folder = launch.dir.filePath(QStringLiteral("instances/pack"));
    // The folder needs an instance.cfg for the list to find it. The name in it differs from the
    // folder's, and the failure reason is expected to use the name.
    QVERIFY(TestFiles::write(folder + QStringLiteral("/instance.cfg"), "[General]\nname=My Pack\n"));
    // Makes the list build the same kind of instance as the other tests use, one with the settings
    // a launch reads. It has to be in place before the first reload.
    InstanceFactory::setGameCreator([](SettingsObject *, std::unique_ptr<SettingsObject>, const QString &rootDir) {
        return std::unique_ptr<BaseInstance>(std::make_unique<LaunchingInstance>(rootDir));
    });
    const auto removeCreator = qScopeGuard([] { InstanceFactory::setGameCreator({}); });
    InstanceList list(&launch.global, {launch.dir.filePath(QStringLiteral("instances"))});
    list.reloadInstances();
    // Only watches the object. It turns null when the list lets go, which tells the test when the
    // instance has been freed.
    const QPointer<BaseInstance> instance = list.findInstance(QStringLiteral("pack"));
    QVERIFY(instance);
    launch.listed = instance;
    // No account is given and there is no default, so the selection dialog has to open, which
    // provides the moment for moving the folder.
    launch.dialogs->choice = {MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex")), false};
    bool keptThroughTheReload = false;
    // A failing QVERIFY in here returns from the lambda only, not from the test. The flag then
    // stays false and the check after the launch reports the failure.
    launch.dialogs->onChoose = [&] {
        if (renamedTo.isEmpty())
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QDir().rename(folder, launch.dir.filePath(QStringLiteral("instances/") + renamedTo)));
        list.reloadInstances();
        // Taken right after the reload, while the controller is still inside the dialog: the list
        // no longer finds the folder, but the object must still be alive.
        keptThroughTheReload = !instance.isNull();
    };

    QVERIFY(launch.run());
    QVERIFY(keptThroughTheReload);
    QCOMPARE(launch.endedWith(), TaskEndRecorder::endedWith("failed"));
    QCOMPARE(launch.controller->failReason(),
             QStringLiteral("The instance My Pack was moved or removed while its launch was being prepared."));
    QVERIFY(!QFileInfo::exists(folder)); // nothing made it again
    // A renamed folder is found again under its new name as one instance; a removed one leaves
    // none. The old object is not counted in either case.
    QCOMPARE(list.rowCount(), renamedTo.isEmpty() ? 0 : 1);
    // Once the launch has ended, the list lets the old object go.
    QTRY_VERIFY(instance.isNull());
}

// Runs with a QCoreApplication, so no display is needed. This works because the scripted dialogs
// stand in for real windows. The moc file is included below because the test class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(LaunchControllerTest)
#include "LaunchControllerTest.moc"
