/*
 * Runs a launch as a chain of steps, where each one hands on to the next or ends the task. Up to
 * launchInstance() the chain is plain calls that wait in dialogs; after that, signals of the
 * managed-client check, the launch task and the profiler drive it. refreshAccount() has to settle
 * m_actualMode before fillSession() and addFrontSteps() read it, and the session must be filled
 * before the launch task is built from it. Late signals are possible, so the handlers that end the
 * task test isRunning() first, which keeps it from ending twice.
 */
#include "minecraft/launch/LaunchController.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "java/JavaCommon.h"
#include "java/tools/BaseProfiler.h"
#include "java/tools/BaseProfilerFactory.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/auth/AuthStep.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/steps/checks/TextPrint.h"

#include <QUrl>

namespace {

// A static inside a function is constructed on first use, so the check can be installed or read
// whatever the order of static initialisation.
LaunchController::ManagedClientCheck &installedManagedClientCheck()
{
    static LaunchController::ManagedClientCheck check;
    return check;
}

// Null when there are no services; callers then work without a list, and the account can come only
// from the request, an offline name or the dialog.
AccountList *accountList()
{
    AppServices *services = AppServices::instance();
    return services ? services->accounts() : nullptr;
}

// The service hosts a launch log names, in the order the log shows them.
QStringList serviceHosts()
{
    const LoginServices services = AppServices::loginServicesInUse();
    QStringList hosts;
    for (const QString &base : {services.msaAuthorityBase, services.sessionServerBase, services.textureHttpsBase,
                                services.minecraftServicesBase}) {
        // Only the host part is kept, without scheme, port or path. A base that is empty or lacks
        // a scheme gives an empty host and is left out, while two bases on the same host list it
        // twice.
        const QString host = QUrl(base).host();
        if (!host.isEmpty())
            hosts.append(host);
    }
    return hosts;
}

} // namespace

// The parameter is moved into the base class before the members are initialised, so the account is
// read through this->request(); the bare name would mean the moved-from parameter.
LaunchController::LaunchController(LaunchRequest request, std::unique_ptr<LaunchDialogs> dialogs)
    : LaunchControllerInterface(std::move(request)), m_dialogs(std::move(dialogs)), m_account(this->request().account)
{
}

LaunchController::~LaunchController()
{
    // The check must not go on writing the instance's files for a launch nobody waits for.
    if (m_managedCheck) {
        // Disconnected before the abort, because the aborted handler would otherwise reset
        // m_managedCheck and end this task in the middle of its destruction.
        disconnect(m_managedCheck.get(), nullptr, this, nullptr);
        m_managedCheck->abort();
    }
}

void LaunchController::setParentWidget(QWidget *widget)
{
    m_dialogs->setParentWidget(widget);
}

void LaunchController::setManagedClientCheck(ManagedClientCheck check)
{
    installedManagedClientCheck() = std::move(check);
}

void LaunchController::executeTask()
{
    if (!instance()) {
        emitFailed(tr("No instance specified!"));
        return;
    }
    m_instanceName = instance()->instanceName();
    const QString jvmArgs = instance()->settingsObject()->value(QStringLiteral("JvmArgs")).toString();
    if (!JavaCommon::validateJvmArguments(jvmArgs, m_dialogs.get())) {
        emitFailed(tr("Invalid Java arguments specified. Please fix this first."));
        return;
    }
    login();
}

// Tries the sources in a fixed order and stops at the first that gives an account: the request,
// the instance's own choice or the default, a named offline player, and last the dialog. It may
// leave m_account null, which login() turns into a failure.
void LaunchController::decideAccount()
{
    if (m_account)
        return;
    if (AccountList *accounts = accountList()) {
        const QString id = instance()->settingsObject()->value(QStringLiteral("InstanceAccountId")).toString();
        // A negative row stands both for an instance without its own account and for an id the
        // list does not know; either way the default account is taken. That may be null as well,
        // hence the test that follows.
        const int row = id.isEmpty() ? -1 : accounts->indexOfProfileId(id);
        m_account = row < 0 ? accounts->defaultAccount() : accounts->at(row);
    }
    if (m_account)
        return;
    // An offline launch for a named player (from the command line, say) needs no account of
    // the list: it plays as that offline player.
    if (request().mode == LaunchMode::Offline && !request().offlineName.isEmpty()) {
        m_account = MinecraftAccount::makeOfflineAccount(request().offlineName);
        return;
    }

    const LaunchDialogs::AccountChoice choice = m_dialogs->chooseAccount(tr("Which account would you like to use?"));
    m_account = choice.account;
    if (m_account && choice.makeDefault) {
        if (AccountList *accounts = accountList())
            accounts->changeDefaultAccount(m_account);
    }
}

// Settles m_actualMode and tells login() how to go on. Proceed means the mode is set; Retry means
// m_account was replaced by a new sign-in that has to pass through here itself; Abort ends the
// launch. An offline account has nothing to refresh and takes the requested mode as it is.
LaunchController::RefreshOutcome LaunchController::refreshAccount()
{
    const LaunchMode requested = request().mode;
    if (m_account->accountType() == AccountType::Offline) {
        m_actualMode = requested;
        return RefreshOutcome::Proceed;
    }

    AccountState state = m_account->accountState();
    // A normal launch is stricter than an offline one. A Ready account whose token is due is
    // refreshed for a normal launch but used as it stands for an offline one, while an Unchecked
    // or Errored account is refreshed for both.
    const bool needsRefresh =
        state == AccountState::Unchecked || state == AccountState::Errored ||
        (requested == LaunchMode::Normal && (state == AccountState::Offline || m_account->needsTokenRefresh()));
    // A flow already running (Working) is waited for as a refresh of our own would be.
    const AuthFlow::Ptr flow = needsRefresh ? m_account->beginSilentRefresh() : m_account->currentTask();
    // Without a refresh of our own, a current task is waited for only in the Working state, so in
    // other states no dialog opens for it.
    if (flow && (needsRefresh || state == AccountState::Working)) {
        // Only an aborted wait stops the launch here. A refresh that failed is judged by the
        // account state, which must be read again because the flow may have changed it.
        if (m_dialogs->runTaskModal(flow.get(), tr("Abort")) == Task::RunState::Aborted)
            return RefreshOutcome::Abort;
        state = m_account->accountState();
    }

    const QString name = m_account->profileName();
    QString problem;
    switch (state) {
    case AccountState::Ready:
        m_actualMode = requested;
        return RefreshOutcome::Proceed;
    case AccountState::Disabled:
        problem = tr("The launcher's client identification has changed");
        break;
    case AccountState::Errored:
        problem = tr("An error occurred while refreshing '%1'").arg(name);
        break;
    case AccountState::Expired:
        problem = tr("'%1' has expired and needs to be reauthenticated").arg(name);
        break;
    case AccountState::Gone:
        problem = tr("'%1' no longer exists on the servers").arg(name);
        break;
    // No usable answer came back, so the launch goes on offline whatever mode was requested. For
    // example, a Normal request whose account is Offline after the refresh gets
    // LaunchMode::Offline, and fillSession() then settles a player name.
    case AccountState::Unchecked:
    case AccountState::Offline:
    case AccountState::Working:
        m_actualMode = LaunchMode::Offline;
        return RefreshOutcome::Proceed;
    }
    return reauthenticateAccount(m_account, problem) ? RefreshOutcome::Retry : RefreshOutcome::Abort;
}

// Replaces the account by a new Microsoft sign-in, both in the list and in this launch. False
// means that nothing was replaced, and refreshAccount() then aborts the launch.
bool LaunchController::reauthenticateAccount(const MinecraftAccount::Ptr &account, const QString &message)
{
    if (!m_dialogs->askYesNoWarning(tr("Account refresh failed"),
                                    tr("%1. Do you want to reauthenticate this account?").arg(message)))
        return false;
    if (account->accountType() != AccountType::MSA)
        return false;
    const MinecraftAccount::Ptr fresh = m_dialogs->signInMicrosoftAccount();
    if (!fresh)
        return false;

    // The row of the account object itself: a profile id may be empty or shared by a second
    // sign-in of the same player, and another account must not be dropped in its place.
    if (AccountList *accounts = accountList()) {
        // Read before the old row is dropped, since afterwards the list may no longer name this
        // account as its default.
        const bool wasDefault = accounts->defaultAccount() == account;
        // A negative row means the list does not hold this object, as can happen with an account
        // that came with the request. Nothing is dropped then, but the new account is still added.
        if (const int row = accounts->rowOf(account.get()); row >= 0)
            accounts->dropAccount(accounts->index(row));
        accounts->insertAccount(fresh);
        if (wasDefault)
            accounts->changeDefaultAccount(fresh);
    }
    // The launch goes on with the account the user just signed in again, not with whatever the
    // instance or the default would choose in its place.
    if (m_account == account)
        m_account = fresh;
    return true;
}

void LaunchController::login()
{
    decideAccount();
    if (!m_account) {
        m_actualMode.reset();
        emitFailed(tr("No account selected for launch"));
        return;
    }
    // Each Retry needs a yes from the user and a completed sign-in, so the loop cannot spin by
    // itself. The fresh account is checked like the first one, and leaving the loop guarantees
    // that m_actualMode is set.
    for (;;) {
        const RefreshOutcome outcome = refreshAccount();
        if (outcome == RefreshOutcome::Abort) {
            emitAborted();
            return;
        }
        if (outcome == RefreshOutcome::Proceed)
            break;
    }
    if (!fillSession()) {
        emitAborted();
        return;
    }
    launchInstance();
}

// Starts from an empty session and needs m_actualMode to be set. Offline accounts are finished
// once populated; a Microsoft account may still need a game profile for a normal launch or a
// player name for an offline one.
bool LaunchController::fillSession()
{
    m_session = std::make_shared<AuthSession>();
    m_session->launchMode = *m_actualMode;
    const bool offline = *m_actualMode == LaunchMode::Offline;
    const QString &offlineName = request().offlineName;
    // A player name given for an offline launch is who plays, whichever offline account was
    // chosen: that player, with the identity the game derives from the name.
    if (m_account->accountType() == AccountType::Offline && offline && !offlineName.isEmpty())
        MinecraftAccount::makeOfflineAccount(offlineName)->populateAuthSession(m_session);
    else
        m_account->populateAuthSession(m_session);
    // The launch claims this very object while the game runs.
    m_session->account = m_account;
    if (m_account->accountType() != AccountType::MSA)
        return true;

    // An offline launch skips this even with an empty profile id, because the block below gives it
    // a player name.
    if (*m_actualMode == LaunchMode::Normal && m_account->profileId().isEmpty()) {
        if (!m_dialogs->setUpProfile(m_account))
            return false;
        // The session was filled without a profile: the game needs the new name and id.
        m_account->populateAuthSession(m_session);
    }
    if (offline) {
        QString name = offlineName;
        if (name.isEmpty()) {
            const std::optional<QString> asked = askOfflineName(m_session->playerName);
            if (!asked)
                return false;
            name = *asked;
        }
        // These values replace the session and token for offline play. They have to be set after
        // populateAuthSession(), which could otherwise overwrite them.
        m_session->session = QStringLiteral("-");
        m_session->accessToken = QStringLiteral("0");
        m_session->playerName = name;
    }
    return true;
}

// Returns the chosen name, or nullopt when the user cancels, in which case the remembered name
// stays unchanged. The name is remembered in the global settings, so all instances share it.
std::optional<QString> LaunchController::askOfflineName(const QString &proposal)
{
    QString title = tr("Player name");
    QString message = tr("Choose your offline mode player name");
    // The user asked for another mode and ended up offline, so the text explains why. The
    // account's last network error picks the reason: a server-side error blames the authentication
    // servers, anything else the connection.
    if (request().mode != LaunchMode::Offline) {
        if (AuthStep::isServerSideNetworkError(m_account->accountData().lastNetworkError)) {
            title = tr("Auth servers offline");
            message = tr("The Minecraft authentication servers are currently unavailable, launching in offline "
                         "mode.\n\n") +
                      message;
        } else {
            title = tr("No internet connection");
            message = tr("You are not connected to the Internet, launching in offline mode.\n\n") + message;
        }
    }
    const QString last = AppServices::stringSetting(QStringLiteral("LastOfflinePlayerName"));
    // The remembered name goes before the proposal: with "Alex" stored and "Steve" proposed, the
    // dialog is given "Alex". The proposal counts only while nothing is stored.
    const std::optional<QString> name = m_dialogs->askOfflineName(title, message, last.isEmpty() ? proposal : last);
    if (!name)
        return std::nullopt;
    if (AppServices *services = AppServices::instance()) {
        if (SettingsObject *global = services->globalSettings())
            global->setValue(QStringLiteral("LastOfflinePlayerName"), *name);
    }
    return name;
}

// True means the caller must not go on by itself: either the check is running and its signals will
// continue the launch, or the launch has already been failed here.
bool LaunchController::startManagedCheck()
{
    const ManagedClientCheck &check = installedManagedClientCheck();
    if (!check) {
        // The instance's own flag matters only while no check is installed. An installed check
        // decides for itself and returns null for an instance it has nothing to do for.
        if (!instance()->settingsObject()->value(QStringLiteral("VeltraneManaged")).toBool())
            return false;
        // Launching a managed instance whose files nobody brought up to date would run whatever
        // happens to be there.
        failManagedCheck(tr("The client files of the managed instance %1 cannot be brought up to date in this "
                            "version.")
                             .arg(instance()->instanceName()));
        return true;
    }
    m_managedCheck = check(instance());
    if (!m_managedCheck)
        return false;
    Task *task = m_managedCheck.get();
    connect(task, &Task::succeeded, this, [this] {
        // Cleared before anything else, so that a later abort() reaches the launch task instead of
        // the finished check.
        m_managedCheck.reset();
        if (isRunning())
            continueLaunch();
    });
    connect(task, &Task::failed, this, [this](const QString &reason) {
        m_managedCheck.reset();
        if (isRunning())
            failManagedCheck(reason);
    });
    connect(task, &Task::aborted, this, [this] {
        m_managedCheck.reset();
        if (isRunning())
            emitAborted();
    });
    // Started only after the handlers are connected; a check that ends at once would otherwise go
    // unheard and the launch would never continue.
    task->start();
    return true;
}

void LaunchController::failManagedCheck(const QString &reason)
{
    m_dialogs->showCritical(tr("Veltrane Client update failed"), reason);
    emitFailed(reason);
}

// The dialogs, and the managed-client check, gave the user time to move or remove the folder;
// the object was kept, but a launch would make the folder again.
bool LaunchController::failIfVanished()
{
    // True means the launch has been failed and the caller has to return at once. The message uses
    // the stored name because instance() may be null by now.
    if (instance() && instance()->status() != BaseInstance::Status::Vanished)
        return false;
    emitFailed(tr("The instance %1 was moved or removed while its launch was being prepared.").arg(m_instanceName));
    return true;
}

void LaunchController::launchInstance()
{
    if (failIfVanished())
        return;
    if (!startManagedCheck())
        continueLaunch();
}

// Reached straight from launchInstance() or later from the check's succeeded signal, which is why
// the instance is tested once more.
void LaunchController::continueLaunch()
{
    if (failIfVanished())
        return;
    // Reloading comes before the launch task is built, so an unreadable settings file stops the
    // launch while there is nothing to undo, and ShowConsole below is read from the reloaded
    // settings.
    if (!instance()->settingsObject()->reload()) {
        const QString text = tr("Couldn't load the instance profile.");
        m_dialogs->showCritical(tr("Error!"), text);
        emitFailed(text);
        return;
    }
    LaunchTask *launcher = instance()->buildLaunchTask(m_session, request().target);
    if (!launcher) {
        emitFailed(tr("Couldn't instantiate a launcher."));
        return;
    }
    // Kept in a QPointer, which turns null when the launch task is deleted; the later handlers and
    // abort() rely on that.
    m_launcher = launcher;
    if (!m_dialogs->parentIsInstanceWindow() &&
        instance()->settingsObject()->value(QStringLiteral("ShowConsole")).toBool())
        m_dialogs->openInstanceWindow(QString());

    connect(launcher, &LaunchTask::readyForLaunch, this, &LaunchController::readyForLaunch);
    connect(launcher, &Task::succeeded, this, &LaunchController::onSucceeded);
    connect(launcher, &Task::failed, this, &LaunchController::onFailed);
    connect(launcher, &LaunchTask::requestProgress, this, &LaunchController::onProgressRequested);
    // A launch task ends its aborted launches as failures; one that ends aborted was dropped
    // before it ended, and this launch did not end as asked.
    connect(launcher, &Task::aborted, this, [this] {
        if (isRunning())
            emitFailed(tr("The launch of %1 was cut off before it ended.").arg(m_instanceName));
    });
    // The instance has already put its own steps into the launch task, so these land ahead of
    // them; they must be in place before start().
    addFrontSteps(launcher);
    launcher->start();
}

// Each step goes in front of those already there, so the code runs in the reverse of the log
// order. Adding hosts, mode and version gives version, mode, hosts and then the instance's own
// steps; an offline launch leaves out the hosts.
void LaunchController::addFrontSteps(LaunchTask *launcher)
{
    const bool online = *m_actualMode == LaunchMode::Normal;
    if (online)
        launcher->addStepAtFront(makeShared<PrintServers>(launcher, serviceHosts(), m_hostLookup));
    const QString modeText = online ? QStringLiteral("online") : QStringLiteral("offline");
    launcher->addStepAtFront(makeShared<TextPrint>(
        launcher, QStringLiteral("Launched instance in ") + modeText + QStringLiteral(" mode\n"), MessageLevel::Launcher));
    const BuildInfo &build = BuildInfo::current();
    // One arg() call with three values fills the markers in a single pass, so a percent sequence
    // inside the display name is not taken for a marker.
    launcher->addStepAtFront(makeShared<TextPrint>(
        launcher, QStringLiteral("%1 version: %2 (%3)\n").arg(build.displayName, build.versionText(), build.buildPlatform),
        MessageLevel::Launcher));
}

// The launch task waits for proceed(). Without a profiler it is called at once; with one, it comes
// from showProfilerWaitDialog() after the profiler has reported that it is ready.
void LaunchController::readyForLaunch()
{
    if (!isRunning() || !m_launcher)
        return;
    // The local copy keeps the factory usable for the message below, which is built after
    // failProfilerStart() has ended the task.
    const std::shared_ptr<BaseProfilerFactory> factory = request().profiler;
    if (!factory) {
        m_launcher->proceed();
        return;
    }
    QString error;
    if (!factory->check(&error)) {
        failProfilerStart();
        m_dialogs->showCritical(tr("Error!"), tr("Profiler check for %1 failed: %2").arg(factory->name(), error));
        return;
    }
    m_profiler = factory->createProfiler(instance(), this);
    if (!m_profiler) {
        failProfilerStart();
        return;
    }
    // Connected before beginProfiling(), as the profiler may report ready or abort during that
    // very call.
    connect(m_profiler, &BaseProfiler::readyToLaunch, this, &LaunchController::showProfilerWaitDialog);
    connect(m_profiler, &BaseProfiler::abortLaunch, this, &LaunchController::onProfilerAbort);
    m_profiler->beginProfiling(m_launcher->pid());
}

void LaunchController::showProfilerWaitDialog(const QString &message)
{
    const bool disable = m_dialogs->waitForProfiler(
        tr("Waiting."),
        tr("The game launch is delayed until you press the button. This is the right time to setup the profiler, "
           "as the profiler server is running now.\n\n%1")
            .arg(message),
        tr("Disable profiler on next launch"), tr("&Launch"));
    // Clearing the setting affects later launches only, since this one took its profiler from the
    // request. The instance and the launch task are tested because either may have gone while the
    // dialog was open.
    if (disable && instance())
        instance()->settingsObject()->setValue(QStringLiteral("Profiler"), QString());
    if (m_launcher)
        m_launcher->proceed();
}

void LaunchController::onProfilerAbort(const QString &message)
{
    m_dialogs->showCritical(tr("Error"), tr("Couldn't start the profiler: %1").arg(message), false);
    failProfilerStart();
}

void LaunchController::failProfilerStart()
{
    // The profiler can report an abort after the launch has already ended; there is nothing left
    // to fail then.
    if (!isRunning())
        return;
    // The aborted launch reports its own failure; this controller ends with the profiler's, once.
    if (m_launcher) {
        // Without this, the aborted launch task would reach onFailed() and its reason would be
        // reported in place of the profiler's.
        disconnect(m_launcher, nullptr, this, nullptr);
        m_launcher->abort();
    }
    emitFailed(QStringLiteral("Profiler startup failed!"));
}

void LaunchController::onProgressRequested(Task *step)
{
    Q_UNUSED(step) // no progress is shown; the launch goes on at once
    if (m_launcher)
        m_launcher->proceed();
}

void LaunchController::onSucceeded()
{
    if (isRunning())
        emitSucceeded();
}

void LaunchController::onFailed(const QString &reason)
{
    if (!isRunning())
        return;
    // The instance may have disappeared while the game ran, so it is tested before its settings
    // are read; the failure is passed on either way.
    if (instance() && instance()->settingsObject()->value(QStringLiteral("ShowConsoleOnError")).toBool())
        m_dialogs->openInstanceWindow(QStringLiteral("console"));
    emitFailed(reason);
}

// Passes the request to whatever is running: the managed-client check if there is one, else the
// launch task. The end itself arrives through their signals, so an aborted check ends this task as
// aborted, while a killed game comes back through onFailed(). Only killing the game asks first,
// and a no returns false and leaves it running.
bool LaunchController::abort()
{
    if (m_managedCheck)
        return m_managedCheck->abort();
    if (!m_launcher)
        return true;
    if (!m_launcher->canAbort())
        return false;
    if (!m_dialogs->askYesNoQuestion(tr("Kill Minecraft?"),
                                     tr("This can cause the instance to get corrupted and should only be used if "
                                        "Minecraft is frozen for some reason")))
        return false;
    return m_launcher->abort();
}
