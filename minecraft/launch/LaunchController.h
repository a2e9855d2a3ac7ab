#pragma once

#include "core/Expected.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/launch/LaunchControllerInterface.h"
#include "minecraft/launch/LaunchDialogs.h"
#include "minecraft/launch/steps/checks/PrintServers.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BaseProfiler;
class LaunchTask;

// Drives one launch request to the end of the game: checks the instance's Java arguments,
// chooses the account, refreshes or re-authenticates it, asks for a game profile or an offline
// player name when needed, fills the session, keeps a managed instance's client files in step,
// has the instance build its launch task, puts the version line, the mode line and (online) the
// service hosts in front, and runs it. It ends when the launch task ends, or earlier when the
// preparation fails or the user gives up (aborted).
class LaunchController : public LaunchControllerInterface {
    Q_OBJECT

public:
    // Gives the task that keeps a managed instance's client files in step before it launches;
    // the controller starts it and goes on when it succeeds. Null: nothing to do.
    using ManagedClientCheck = std::function<Task::Ptr(BaseInstance *instance)>;

    LaunchController(LaunchRequest request, std::unique_ptr<LaunchDialogs> dialogs);
    ~LaunchController() override;

    void setParentWidget(QWidget *widget) override;
    // How the service-host step looks its hosts up; the system's resolver when empty.
    void setHostLookup(PrintServers::HostLookup lookup) { m_hostLookup = std::move(lookup); }

    // The managed-client subsystem installs its check at start-up; empty removes it. Without one,
    // an instance that is not managed launches as it is and a managed one is refused.
    static void setManagedClientCheck(ManagedClientCheck check);

    // The mode the launch really uses; none until the account has been prepared, or when no
    // account could be chosen.
    std::optional<LaunchMode> actualMode() const { return m_actualMode; }
    MinecraftAccount::Ptr account() const { return m_account; }

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private slots:
    void readyForLaunch();
    void onSucceeded();
    void onFailed(const QString &reason);
    void onProgressRequested(Task *step);

private:
    enum class RefreshOutcome { Proceed, Retry, Abort };

    void login();
    void decideAccount();
    RefreshOutcome refreshAccount();
    bool reauthenticateAccount(const MinecraftAccount::Ptr &account, const QString &message);
    // Fills the session for the account just prepared; false when the user gave up.
    bool fillSession();
    std::optional<QString> askOfflineName(const QString &proposal);
    void launchInstance();
    void addFrontSteps(LaunchTask *launcher);
    // Starts the managed-client check; false when none runs and the launch goes on at once.
    bool startManagedCheck();
    void failManagedCheck(const QString &reason);
    void continueLaunch();
    // Fails the launch when the instance went away meanwhile.
    bool failIfVanished();
    void showProfilerWaitDialog(const QString &message);
    void onProfilerAbort(const QString &message);
    void failProfilerStart();

    std::unique_ptr<LaunchDialogs> m_dialogs;
    // For the messages that may outlive the instance's presence.
    QString m_instanceName;
    PrintServers::HostLookup m_hostLookup;
    std::optional<LaunchMode> m_actualMode;
    MinecraftAccount::Ptr m_account;
    std::shared_ptr<AuthSession> m_session;
    QPointer<LaunchTask> m_launcher; // not owned; the instance keeps it
    QPointer<BaseProfiler> m_profiler; // owned (child)
    Task::Ptr m_managedCheck;
};
