// The start-up action, launches and the messages other processes hand over.

#include "app/Application.h"

#include "app/peer/ApplicationMessage.h"
#include "app/updater/TarvoExternalUpdater.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/auth/AccountList.h"
#include "ui/InstanceWindow.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pages/PageContainer.h"

#include <QDebug>

#include <utility>

// Turns launch requests into running launch controllers, whether they come from the start-up
// options, a window or another process. The start-up action and the message handler both end in
// launch(), which keeps one controller per instance in m_instanceRecords and counts it in
// m_runningInstances. controllerFinished() undoes both steps and ends the program when neither a
// launch nor a window is left. Messages that come before m_status is Ready, or while the instance
// list loads, wait in m_heldMessages until deliverHeldMessages() replays them.
void Application::runStartupAction()
{
    // Set before anything is launched or shown: messageReceived() holds each command back until it
    // sees Ready, and controllerFinished() later overwrites the value with the result.
    m_status = Ready;

    if (!m_options.launchInstanceId.isEmpty()) {
        if (BaseInstance *instance = m_instances->findInstance(m_options.launchInstanceId)) {
            qDebug() << "<> Instance" << m_options.launchInstanceId << "launching";
            // The target may be null; launch() then gets an empty pointer. An empty world in a
            // target that exists marks a server.
            const MinecraftTarget::Ptr target =
                MinecraftTarget::fromServerOrWorld(m_options.joinServer, m_options.joinWorld);
            if (target && target->world.isEmpty())
                qDebug() << "   Launching with server" << m_options.joinServer;
            else if (target)
                qDebug() << "   Launching with world" << m_options.joinWorld;
            // Stays null when no profile is named, and is passed on like that. A named profile
            // that matches no account blocks the launch instead of falling back to null.
            MinecraftAccount::Ptr account;
            bool launchable = true;
            if (!m_options.launchProfileName.isEmpty()) {
                account = m_accounts->accountNamed(m_options.launchProfileName);
                if (account) {
                    qDebug() << "   Launching with account" << m_options.launchProfileName;
                } else {
                    qWarning() << "The profile" << m_options.launchProfileName
                               << "does not resolve to any account; the instance is not launched.";
                    launchable = false;
                }
            }
            // Without a launch or a window nothing would ever end the process: the main window
            // shows instead.
            bool launched = false;
            if (launchable) {
                launched = launch(instance, m_options.offlineRequested ? LaunchMode::Offline : LaunchMode::Normal,
                                  target, account, m_options.offlinePlayerName);
                if (!launched)
                    qWarning() << "The instance" << m_options.launchInstanceId << "cannot be launched.";
            }
            // Leaving here skips the updater and the imports as well as the main window, so
            // m_updater is not made on this path. A launch that failed goes on below.
            if (launched && !m_options.alsoShowWindow)
                return;
        } else {
            qWarning() << "There is no instance" << m_options.launchInstanceId << "to launch.";
        }
    }

    // An unknown id is not reported here; it falls through to the main window.
    if (!m_options.showInstanceId.isEmpty()) {
        if (BaseInstance *instance = m_instances->findInstance(m_options.showInstanceId)) {
            qInfo().noquote() << "<> Showing window of instance " + m_options.showInstanceId;
            openInstanceWindow(instance);
            return;
        }
    }

    // A file-open event may already have opened the window through event().
    if (!m_mainWindow) {
        openMainWindow();
        qInfo() << "<> Main window shown.";
    }

    if (updaterPresent()) {
        qInfo() << "Initializing updater";
        // exit() only asks the event loop to end, so m_updateRunning is set first: launch()
        // refuses any request that still comes in before the loop stops.
        m_updater = std::make_unique<TarvoExternalUpdater>(m_mainWindow, m_rootPath, m_dataPath, [this] {
            m_updateRunning = true;
            QCoreApplication::exit(0);
        });
        // The updater may be busy or gone for a while, beside the running games that already
        // switch the update action.
        if (m_mainWindow)
            connect(m_updater.get(), &ExternalUpdater::canCheckForUpdatesChanged, m_mainWindow,
                    &MainWindow::setUpdateActionEnabled);
        qInfo() << "<> Updater started.";
    }

    if (!m_options.importUrls.isEmpty()) {
        // Links may carry codes and tokens in their path and query: scheme and host only.
        QStringList sources;
        for (const QUrl &url : std::as_const(m_options.importUrls))
            sources.append(url.scheme() + QStringLiteral("://") + url.host());
        qInfo() << "<> Importing from url:" << sources;
        // An import may update an instance of the same pack, which it looks for in the list.
        whenInstancesLoaded([this] {
            if (m_mainWindow)
                m_mainWindow->openUrlOrFile(m_options.importUrls);
        });
    }
}

// Runs the action at once when there is no list or it is not loading, else once when loading ends.
// The action may therefore run before this returns or much later, so it must check anew what can
// vanish meanwhile, as the callers do with the main window.
void Application::whenInstancesLoaded(const std::function<void()> &action)
{
    if (!m_instances || !m_instances->isLoading()) {
        action();
        return;
    }
    // Single shot: a later load of the list must not repeat the import.
    connect(m_instances.get(), &InstanceList::instancesLoaded, this, action, Qt::SingleShotConnection);
}

void Application::deliverHeldMessages()
{
    // The member is emptied before the replay, because messageReceived() may append to it again.
    // With two messages held and the list still loading, both go back in their old order and the
    // loop still ends after two.
    const QList<QByteArray> held = std::exchange(m_heldMessages, {});
    for (const QByteArray &message : held)
        messageReceived(message);
}

// True means the request had a visible effect: a new controller was queued, or a window of the
// instance was opened because it runs already or can only be edited. False leaves the caller to
// report the failure.
bool Application::launch(BaseInstance *instance, LaunchMode mode, MinecraftTarget::Ptr target,
                         MinecraftAccount::Ptr account, const QString &offlineName)
{
    if (m_updateRunning) {
        qDebug() << "Cannot launch instances while an update is running. Please try again when updates are completed.";
        return false;
    }
    if (!instance)
        return false;
    const QString id = instance->id();

    // The lookup adds an empty record for an instance not seen before. Window and launch state are
    // copied out before the pages can run their event loop.
    const InstanceRecord &record = m_instanceRecords[id];
    const QPointer<InstanceWindow> window = record.window;
    const bool launchUnderWay = bool(record.controller);

    // A controller still signing in has not marked the instance running yet: a second one
    // would replace it before it ends, and its end would never be counted.
    if (instance->canStartLaunch() && !launchUnderWay) {
        // Pages may ask the user (a nested event loop).
        if (window && !window->container()->applyPages())
            return false;

        LaunchRequest request;
        request.instance = instance;
        request.mode = mode;
        // A name with no entry in m_profilers leaves the request without a profiler; the launch
        // still goes on.
        const QString profiler = instance->settingsObject()->value(QStringLiteral("Profiler")).toString();
        if (const auto it = m_profilers.find(profiler); it != m_profilers.end())
            request.profiler = it->second;
        request.target = std::move(target);
        request.account = std::move(account);
        request.offlineName = offlineName;

        LaunchControllerInterface::Ptr controller = LaunchControllerInterface::create(request);
        // The cast gives both branches one type. A window destroyed while the pages were applied
        // reads as null here, and the main window takes its place.
        controller->setParentWidget(window ? static_cast<QWidget *>(window) : m_mainWindow.data());
        // The lambda holds the plain pointer: a shared one stored in the controller's own
        // connection would keep the controller alive for good.
        connect(controller.get(), &Task::finished, this,
                [this, id, controller = controller.get()] { controllerFinished(id, controller); });
        // Record and count are set before the start, so a controller that finishes at once finds
        // both. Only the step from 0 to 1 emits the signal; a second launch, 1 to 2, changes
        // nothing for the updater.
        m_instanceRecords[id].controller = controller;
        if (++m_runningInstances == 1)
            emit updateAllowedChanged(false);
        // Queued, so the controller starts from the event loop after launch() has returned to its
        // caller.
        QMetaObject::invokeMethod(controller.get(), &Task::start, Qt::QueuedConnection);
        return true;
    }
    if (instance->isRunning() || launchUnderWay) {
        openInstanceWindow(instance, QStringLiteral("console"));
        return true;
    }
    if (instance->canEdit()) {
        openInstanceWindow(instance);
        return true;
    }
    return false;
}

bool Application::kill(BaseInstance *instance)
{
    if (!instance || !instance->isRunning()) {
        qWarning() << "Attempted to kill instance" << (instance ? instance->id() : QString()) << ", which isn't running.";
        return false;
    }
    // The local copy keeps the controller alive through abort(), even if its end resets the record
    // meanwhile.
    const LaunchControllerInterface::Ptr controller = m_instanceRecords[instance->id()].controller;
    return controller ? controller->abort() : true;
}

// Runs once a controller ends and takes back what launch() recorded. The plain pointer tells
// whether the record still holds this controller, so a newer one is not dropped by mistake.
void Application::controllerFinished(const QString &instanceId, LaunchControllerInterface *controller)
{
    const bool succeeded = controller->wasSuccessful();
    InstanceRecord &record = m_instanceRecords[instanceId];
    const QPointer<InstanceWindow> window = record.window;
    // Released with deleteLater(): the controller is still read below.
    if (record.controller.get() == controller)
        record.controller.reset();
    // A failed launch keeps its console open to be read. The close is queued, so the count below
    // drops first: with one launch and one window, the program goes on here and on_windowClose()
    // ends it.
    if (succeeded && window && controller->instance() &&
        controller->instance()->settingsObject()->value(QStringLiteral("AutoCloseConsole")).toBool())
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);

    if (m_runningInstances > 0) {
        if (--m_runningInstances == 0)
            emit updateAllowedChanged(true);
    } else {
        qCritical() << "Something went really wrong and we now have less than 0 running instances... WTF";
    }
    // The controller that finishes last decides the exit code, whatever earlier ones returned.
    // With a window still open the program runs on.
    if (m_runningInstances == 0 && m_openWindows == 0) {
        m_status = succeeded ? Succeeded : Failed;
        QCoreApplication::exit(succeeded ? 0 : 1);
    }
}

void Application::messageReceived(const QByteArray &message)
{
    // A start-up box runs an event loop of its own, so a second process may get its command
    // acknowledged before this one is ready for it: the command waits for the start-up's end.
    // The commands look instances up: they wait for the list as well.
    if (m_status != Ready || m_instances->isLoading()) {
        qDebug() << "Received a message while still initializing. It is handled once ready.";
        m_heldMessages.append(message);
        return;
    }
    ApplicationMessage received;
    if (const auto read = received.fromJson(message); !read) {
        qWarning() << "Received invalid message:" << read.error();
        return;
    }

    if (received.command == QLatin1String("activate")) {
        openMainWindow();
    } else if (received.command == QLatin1String("import")) {
        const QString url = received.args.value(QStringLiteral("url"));
        if (url.isEmpty()) {
            qWarning() << "Received" << received.command << "message without a zip path/URL.";
            return;
        }
        // A path that exists wins over a reading as URL and is made absolute. Other text goes
        // through Qt's guess, which adds a scheme to a bare host name.
        const QUrl target = QFileInfo::exists(url) ? QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath())
                                                   : QUrl::fromUserInput(url, QString());
        // openMainWindow() returns the window whether it was open or has just been made, so the
        // result is used directly.
        openMainWindow()->openUrlOrFile({target});
    } else if (received.command == QLatin1String("launch")) {
        handleLaunchMessage(received.args);
    } else {
        qWarning() << "Received invalid message" << message;
    }
}

// Unlike at start-up, an unknown instance or profile ends the command with a warning and opens no
// window instead.
void Application::handleLaunchMessage(const QHash<QString, QString> &args)
{
    const QString id = args.value(QStringLiteral("id"));
    if (id.isEmpty()) {
        qWarning() << "Launch command called without an instance ID...";
        return;
    }
    BaseInstance *instance = m_instances->findInstance(id);
    if (!instance) {
        qWarning() << "Launch command requires an valid instance ID. " << id << "resolves to nothing.";
        return;
    }
    const MinecraftTarget::Ptr target = MinecraftTarget::fromServerOrWorld(
        args.value(QStringLiteral("server")), args.value(QStringLiteral("world")));

    MinecraftAccount::Ptr account;
    if (const QString profile = args.value(QStringLiteral("profile")); !profile.isEmpty()) {
        account = m_accounts->accountNamed(profile);
        if (!account) {
            qWarning() << "Launch command requires the specified profile to be valid. " << profile
                       << "does not resolve to any account.";
            return;
        }
    }
    // Only the exact text "true" counts; "True", "1" or a missing argument gives a normal launch.
    const bool offline = args.value(QStringLiteral("offline_enabled")) == QLatin1String("true");
    launch(instance, offline ? LaunchMode::Offline : LaunchMode::Normal, target, account,
           args.value(QStringLiteral("offline_name")));
}
