#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchMode.h"
#include "minecraft/launch/MinecraftTarget.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class BaseInstance;
class BaseProfilerFactory;
class QWidget;

// What one launch is asked to do.
struct LaunchRequest {
    BaseInstance *instance = nullptr; // not owned; the instance list keeps it while the launch lasts
    LaunchMode mode = LaunchMode::Normal;
    std::shared_ptr<BaseProfilerFactory> profiler; // null: no profiler
    MinecraftTarget::Ptr target;                   // null: no server or world to join
    MinecraftAccount::Ptr account;                 // null: the controller chooses
    QString offlineName;
};

// How the application runs one launch: a task that signs in, builds the instance's launch task
// and runs it, ending once the game has ended (or the launch failed or was aborted). The
// application starts it, aborts it (Task::abort) and reads wasSuccessful() after finished().
// From its creation until it has ended, the instance counts as busy: the instance list keeps the
// object, even when its folder is moved meanwhile.
//
// The launch controller proper installs its factory at start-up. Until one is installed,
// create() gives a controller that fails with "Launching is not available in this version."
class LaunchControllerInterface : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<LaunchControllerInterface>;
    using Factory = std::function<Ptr(const LaunchRequest &request)>;

    explicit LaunchControllerInterface(LaunchRequest request);
    // Lets go of the instance if it has not ended.
    ~LaunchControllerInterface() override;

    const LaunchRequest &request() const { return m_request; }
    // The requested instance; null once it is gone.
    BaseInstance *instance() const;

    // The window the controller's dialogs belong to (not owned; null for none). The application
    // changes it while the controller runs, as windows open and close.
    virtual void setParentWidget(QWidget *widget) = 0;

    // GUI thread, at start-up. An empty factory removes the installed one.
    static void setFactory(Factory factory);
    static bool hasFactory();
    static Ptr create(const LaunchRequest &request);

protected slots:
    // Each lets go of the instance after the end has been announced.
    void emitSucceeded() override;
    void emitFailed(const QString &reason = QString()) override;
    void emitAborted() override;

private:
    void releaseInstance();

    LaunchRequest m_request;
    QPointer<BaseInstance> m_instance;
    bool m_holdsInstance = false;
};
