#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchMode.h"
#include "minecraft/launch/MinecraftTarget.h"

#include <QString>

#include <functional>
#include <memory>

class BaseInstance;
class BaseProfilerFactory;
class QWidget;

// What one launch is asked to do.
struct LaunchRequest {
    BaseInstance *instance = nullptr; // not owned; the instance list keeps it
    LaunchMode mode = LaunchMode::Normal;
    std::shared_ptr<BaseProfilerFactory> profiler; // null: no profiler
    MinecraftTarget::Ptr target;                   // null: no server or world to join
    MinecraftAccount::Ptr account;                 // null: the controller chooses
    QString offlineName;
};

// How the application runs one launch: a task that signs in, builds the instance's launch task
// and runs it, ending once the game has ended (or the launch failed or was aborted). The
// application starts it, aborts it (Task::abort) and reads wasSuccessful() after finished().
//
// The launch controller proper installs its factory at start-up. Until one is installed,
// create() gives a controller that fails with "Launching is not available in this version."
class LaunchControllerInterface : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<LaunchControllerInterface>;
    using Factory = std::function<Ptr(const LaunchRequest &request)>;

    explicit LaunchControllerInterface(LaunchRequest request);

    const LaunchRequest &request() const { return m_request; }
    BaseInstance *instance() const { return m_request.instance; }

    // The window the controller's dialogs belong to (not owned; null for none). The application
    // changes it while the controller runs, as windows open and close.
    virtual void setParentWidget(QWidget *widget) = 0;

    // GUI thread, at start-up. An empty factory removes the installed one.
    static void setFactory(Factory factory);
    static bool hasFactory();
    static Ptr create(const LaunchRequest &request);

private:
    LaunchRequest m_request;
};
