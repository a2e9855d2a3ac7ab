// The windows the application object opens, counts and closes.

#include "app/Application.h"

#include "app/updater/TarvoExternalUpdater.h"
#include "core/settings/INISettingsObject.h"
#include "ui/InstanceWindow.h"
#include "ui/WindowSettings.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/dialogs/WidgetMainWindowDialogs.h"
#include "ui/ViewLogWindow.h"
#include "ui/pages/instance/logs/OtherLogsPage.h"
#include "ui/dialogs/PageDialog.h"
#include "ui/pages/GenericPageProvider.h"

#include <QDebug>
#include <QFileOpenEvent>
#include <QLayout>

#include <utility>

// Opens the application's windows, keeps count of them and ends the program once the last one
// closes with no launch running. An open call raises a window that exists already; otherwise it
// makes one and registers it here, which ties its closing signal to on_windowClose(). That handler
// lowers the count, forgets the window and gives a running launch another parent for its dialogs.
// Windows reach back through the callbacks in their services, and the settings dialog runs by
// itself without being counted.
void Application::countOpenedWindow(QWidget *window)
{
    // Must happen once per window. A window type needs a branch below as well: without one the
    // count would rise and not fall again, and closing the windows would no longer end the
    // program.
    ++m_openWindows;
    // A lambda, not sender(): the window is known here.
    if (auto *main = qobject_cast<MainWindow *>(window))
        connect(main, &MainWindow::isClosing, this, [this, window] { on_windowClose(window); });
    else if (auto *instanceWindow = qobject_cast<InstanceWindow *>(window))
        connect(instanceWindow, &InstanceWindow::isClosing, this, [this, window] { on_windowClose(window); });
    else if (auto *log = qobject_cast<ViewLogWindow *>(window))
        connect(log, &ViewLogWindow::isClosing, this, [this, window] { on_windowClose(window); });
}

MainWindow *Application::openMainWindow()
{
    if (m_mainWindow) {
        // Clears the minimized bit only, so a maximized window comes back maximized.
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
        return m_mainWindow;
    }
    // Made once and kept when the main window closes, so a main window opened later uses the same
    // object.
    if (!m_mainWindowDialogs)
        m_mainWindowDialogs = std::make_unique<WidgetMainWindowDialogs>(
            NewInstanceServices{m_settings.get(), m_instances.get(), m_icons.get(), QString()});
    MainWindowServices services;
    services.settings = m_settings.get();
    services.instances = m_instances.get();
    services.icons = m_icons.get();
    services.accounts = m_accounts.get();
    services.network = m_network.get();
    services.metacache = m_metacache.get();
    services.host = this;
    services.dialogs = m_mainWindowDialogs.get();
    services.newsFeedUrl = BuildInfo::current().newsFeedUrl;
    services.classifyFile = &LocalResourceUtils::classifyFile;
    services.themes = m_themes.get();
    services.playTime = m_playTime.get();
    // The main window names no server or world, so the target stays empty.
    services.launch = [this](BaseInstance *target, LaunchMode mode, const MinecraftAccount::Ptr &account) {
        launch(target, mode, {}, account);
    };
    m_mainWindow = new MainWindow(services);
    // The state is binary, while the setting holds text; base64 carries it through. Geometry below
    // is stored the same way.
    const QByteArray state =
        QByteArray::fromBase64(m_settings->value(QStringLiteral("MainWindowState")).toString().toLatin1());
    const QByteArray geometry =
        QByteArray::fromBase64(m_settings->value(QStringLiteral("MainWindowGeometry")).toString().toLatin1());
    // A state or geometry that cannot be restored leaves the window as it was made.
    if (!state.isEmpty() && !m_mainWindow->restoreState(state))
        qWarning() << "Cannot restore the main window's tool bars from \"MainWindowState\"";
    if (!geometry.isEmpty() && !WindowSettings::restoreBytes(m_mainWindow, geometry))
        qWarning() << "Cannot restore the main window's size and place from \"MainWindowGeometry\"";
    // The layout's size limits are set while the window is not made yet, so it is made with
    // them: set on a made window they are a change to pass on, which not every platform can.
    if (QLayout *layout = m_mainWindow->layout())
        layout->activate();
    m_mainWindow->show();
    // Made for each new main window; Qt drops the connections of a window when it is destroyed.
    connect(this, &Application::updateAllowedChanged, m_mainWindow, &MainWindow::setUpdateActionEnabled);
    connect(this, &Application::globalSettingsApplied, m_mainWindow, &MainWindow::globalSettingsClosed);
    connect(this, &Application::currentCatChanged, m_mainWindow, &MainWindow::onCatChanged);
    countOpenedWindow(m_mainWindow);
    // Its warnings wait for an answer: asked from the running event loop, once the window counts
    // as open, so a user who closes the window first still ends the program.
    QMetaObject::invokeMethod(m_mainWindow, &MainWindow::checkInstallLocation, Qt::QueuedConnection);
    return m_mainWindow;
}

// Keeps one window per instance, found through its record. An empty page id leaves the current
// page as it is, also in a window that was open already.
InstanceWindow *Application::openInstanceWindow(BaseInstance *instance, const QString &pageId)
{
    if (!instance)
        return nullptr;
    InstanceRecord &record = m_instanceRecords[instance->id()];
    // Read before the window is made, as the record's pointer is set afterwards in either case.
    const bool created = !record.window;
    if (created) {
        InstanceWindowServices services;
        services.icons = m_icons.get();
        services.instances = m_instances.get();
        services.launch = [this](BaseInstance *target, LaunchMode mode, const MinecraftAccount::Ptr &account) {
            launch(target, mode, {}, account);
        };
        services.kill = [this](BaseInstance *target) { return kill(target); };
        record.window = new InstanceWindow(instance, std::move(services));
        connect(this, &Application::globalSettingsApplied, record.window, &InstanceWindow::updateButtons);
    }
    // Copies from here on: showing a window or changing its page can run other handlers, and
    // on_windowClose() clears the record's pointer.
    const QPointer<InstanceWindow> window = record.window;
    const LaunchControllerInterface::Ptr controller = record.controller;
    if (created) {
        countOpenedWindow(window);
        window->show();
    } else {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    if (!pageId.isEmpty())
        window->selectPage(pageId);
    // A launch begun from the main window moves its dialogs here once the instance has a window of
    // its own.
    if (controller)
        controller->setParentWidget(window);
    return window;
}

MainWindow *Application::mainWindow() const
{
    return m_mainWindow;
}

ViewLogWindow *Application::logWindow() const
{
    return m_logWindow;
}

void Application::showInstanceWindow(BaseInstance *instance, const QString &pageId)
{
    openInstanceWindow(instance, pageId);
}

// openLogWindow() only raises an existing window, so the minimized state is cleared first.
void Application::showLauncherLogWindow()
{
    if (m_logWindow)
        m_logWindow->setWindowState(m_logWindow->windowState() & ~Qt::WindowMinimized);
    openLogWindow();
}

void Application::showGlobalSettings(QWidget *parent, const QString &pageId)
{
    openGlobalSettingsDialog(parent, pageId);
}

// False means that there is no updater; true only says that the check was asked for, not what it
// found.
bool Application::startUpdateCheck()
{
    if (!m_updater)
        return false;
    // Set before each check, so a value left from elsewhere does not count for it.
    m_updater->setBetaAllowed(false);
    m_updater->checkForUpdates();
    return true;
}

void Application::showNotice(QWidget *parent, const QString &text, const QString &informativeText)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Notice;
    request.text = text;
    request.informativeText = informativeText;
    request.defaultButton = QMessageBox::Ok;
    request.parent = parent;
    Prompter::ask(request);
}

ViewLogWindow *Application::openLogWindow()
{
    if (m_logWindow) {
        m_logWindow->raise();
        m_logWindow->activateWindow();
        return m_logWindow;
    }
    m_logWindow = new ViewLogWindow(m_mainWindow);
    // The model is attached before the window shows, so it does not appear empty first.
    m_logWindow->page()->setCurrentLog(logModel());
    m_logWindow->show();
    countOpenedWindow(m_logWindow);
    return m_logWindow;
}

// Runs on the window's closing signal, while the object may still exist. The pointers are
// therefore cleared by hand: left set, the next open call would raise a closing window instead of
// making a new one.
void Application::on_windowClose(QWidget *window)
{
    --m_openWindows;
    if (auto *instanceWindow = qobject_cast<InstanceWindow *>(window)) {
        LaunchControllerInterface::Ptr controller;
        // The closing window is looked up by pointer, and the controller of its record is kept for
        // the step below.
        for (auto &[id, record] : m_instanceRecords) {
            if (record.window == instanceWindow) {
                record.window.clear();
                controller = record.controller;
            }
        }
        // The controller may still show dialogs, and their old parent is going away. The main
        // window may be null here, which leaves them without a parent.
        if (controller)
            controller->setParentWidget(m_mainWindow);
    }
    if (window == m_mainWindow)
        m_mainWindow.clear();
    if (window == m_logWindow)
        m_logWindow.clear();
    // A running launch keeps the program alive without windows: with one launch and no window left
    // nothing happens here, and controllerFinished() ends the program later.
    if (m_runningInstances == 0 && m_openWindows == 0)
        QCoreApplication::exit(0);
}

void Application::closeCurrentWindow()
{
    if (QWidget *window = activeWindow())
        window->close();
}

void Application::openGlobalSettingsDialog(QWidget *parent, const QString &pageId)
{
    if (!m_settingsPages)
        return;
    // Emitted before saving is suspended and before the dialog exists, so receivers act on the
    // settings as they were.
    emit globalSettingsAboutToOpen();
    // Must be paired with resumeSave() below; an early return put in between would leave saving
    // suspended.
    m_settings->suspendSave();
    {
        // The inner block destroys the dialog before saving resumes, so whatever it still sets
        // while closing falls under the suspension too.
        PageDialog dialog(m_settingsPages.get(), pageId, parent);
        connect(&dialog, &PageDialog::applied, this, &Application::globalSettingsApplied);
        dialog.exec();
    }
    m_settings->resumeSave();
}

// Takes up files and links that the desktop hands to the running program. The main window opens at
// once, while the import waits for the instance list.
bool Application::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        openMainWindow();
        whenInstancesLoaded([this, url] {
            if (m_mainWindow)
                m_mainWindow->openUrlOrFile({url});
        });
    }
    // The event goes on to the base class in every case, file-open events included.
    return QApplication::event(event);
}
