/*
 * Builds the main window around an embedded shell widget and links the shell, the instance view
 * and the actions of the hidden bars to the services handed to the constructor. The setup steps
 * depend on each other: the frame step creates the shell, the view is placed in it, and the
 * service connections need the view's selection model. At run time, requests arrive as signals of
 * the shell and the view, while frame grabs and the view's special keys come through the event
 * filter. Closing first applies the shell's embedded pages, then stores the window's state and
 * geometry, then announces the close.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceFolders.h"
#include "minecraft/instances/InstanceList.h"
#include "net/cache/HttpMetaCache.h"
#include "net/services/NewsChecker.h"
#include "ui/DesktopShell.h"
#include "ui/WindowSettings.h"
#include "ui/mainwindow/FrameHitTest.h"
#include "ui/mainwindow/KonamiCode.h"
#include "ui/mainwindow/MainWindowDashboardHost.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/dashboard/VeltraneDashboard.h"
#include "ui/icons/IconList.h"
#include "ui/instanceview/InstanceProxyModel.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/ListViewDelegate.h"
#include "ui/shell/VeltraneShellWidget.h"
#include "ui/widgets/LabeledToolButton.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Starts and ends on the same red, so the rainbow closes on itself. The last bracket closes the
// gradient opened in mainWindowSecretSheet, so this text is valid only after that head.
const QString mainWindowSecretStops = QStringLiteral(
    " stop:0 rgba(125, 0, 0, 255), stop:0.166 rgba(125, 125, 0, 255), stop:0.333 rgba(0, 125, 0, 255), "
    "stop:0.5 rgba(0, 125, 125, 255), stop:0.666 rgba(0, 0, 125, 255), stop:0.833 rgba(125, 0, 125, 255), "
    "stop:1 rgba(125, 0, 0, 255));");

// The direction gives the gradient's end point, counted from the top-left corner: "x2:1, y2:0"
// runs left to right, "x2:0, y2:1" top to bottom, and "x2:1, y2:1" diagonally.
QString mainWindowSecretSheet(const char *direction)
{
    return QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, %1,").arg(QLatin1String(direction)) +
           mainWindowSecretStops;
}

// Expects at least one edge, since an empty set would fall through to the vertical cursor. Top
// with left, or bottom with right, gives the diagonal that falls to the right; the other two
// corners give the rising one.
Qt::CursorShape mainWindowFrameCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<MainWindowUi>()), m_services(services)
{
    // These five are used without a check from here on. The account list and the network may be
    // null and are tested before use in the setup steps.
    Q_ASSERT(services.settings && services.instances && services.icons && services.host && services.dialogs);
    ui->setupUi(this);
    setupFrame();
    setupToolBars();
    setupActionsFromBuild();
    setupShortcuts();
    secretEventFilter = new KonamiCode(this);
    connect(secretEventFilter, &KonamiCode::triggered, this, &MainWindow::konamiTriggered);
    setupNews();
    setupInstanceView();
    setupSettingsToggles();
    setupServiceConnections();
    setupAccounts();
    // The feed is fetched only after setupNews has connected newsLoaded, so the answer finds the
    // label's slot in place. Without a feed address no request is made.
    if (newsChecker && !m_services.newsFeedUrl.isEmpty())
        newsChecker->refreshFeed();
    updateNewsLabel();
    if (m_services.host->updaterPresent()) {
        // While an instance is running, the update action starts out disabled. Without an updater
        // the action is never connected, and setupActionsFromBuild has hidden it.
        setUpdateActionEnabled(m_services.host->runningInstanceCount() == 0);
        connect(ui->actionCheckUpdate, &QAction::triggered, this, &MainWindow::checkForUpdates);
    }
    connect(ui->actionUndoTrashInstance, &QAction::triggered, this, &MainWindow::undoTrashInstance);
    // Restores the last selection. It has to follow setupServiceConnections, so that a change of
    // the current item already reaches instanceChanged.
    instanceSelectRequest(m_services.settings->value(QStringLiteral("SelectedInstance")).toString());
    setupShellRequests();
    refreshDashboard();
    view->setFocus();
    // Needs the labels and buttons that the earlier steps created, so it cannot move up in front
    // of them.
    retranslateUi();
}

MainWindow::~MainWindow()
{
    // An open in-place editor commits its text while the widgets go, after this object is no
    // longer a MainWindow: its rename must not reach us then.
    disconnect(view->itemDelegate(), nullptr, this, nullptr);
    // The window gives the checker no parent when it creates it, so no parent window deletes it;
    // it is disposed of here, once control is back in the event loop.
    if (newsChecker)
        newsChecker->deleteLater();
}

void MainWindow::setupFrame()
{
    setWindowFlag(Qt::FramelessWindowHint);
    shell = new VeltraneShellWidget(ui->centralWidget);
    ui->horizontalLayout->addWidget(shell);
    setupDashboard();
    ui->mainToolBar->hide();
    ui->instanceToolBar->hide();
    ui->newsToolBar->hide();
    ui->menuBar->hide();
    ui->statusBar->hide();
    // The design's sizes, but never more than the screen holds: on a scaled or small screen the
    // window must still fit, with its close button and account button in reach.
    const QSize available = screen() ? WindowSettings::room(screen()) : QSize(1460, 860);
    // Width and height are limited separately: with room for 1366 x 700 the minimum becomes 1180 x
    // 700 and the first size 1366 x 700. Without a screen the design size itself is the limit.
    setMinimumSize(QSize(1180, 720).boundedTo(available));
    resize(QSize(1460, 860).boundedTo(available));
    setWindowIcon(m_services.host->launcherIcon());
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // The window manager attributes for dark mode and rounded corners exist only on Windows;
    // here the shell draws the whole frame and the window's edges resize it (handleFrameMouse).
    setAccessibleName(BuildInfo::current().displayName);
}

void MainWindow::setupToolBars()
{
    WideBar *bar = ui->instanceToolBar;
    // Asks for the vertical layout again whenever the orientation changes, for instance when the
    // bar is docked at the top, where a tool bar turns horizontal.
    connect(bar, &QToolBar::orientationChanged, bar, [bar] { bar->setOrientation(Qt::Vertical); });

    changeIconButton = new LabeledToolButton(this);
    changeIconButton->setObjectName(QStringLiteral("changeIconButton"));
    changeIconButton->setIcon(QIcon::fromTheme(QStringLiteral("news")));
    changeIconButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(changeIconButton, &QToolButton::clicked, this, &MainWindow::on_actionChangeInstIcon_triggered);
    // The icon button goes in before the name button, both in front of the launch action, so the
    // order reads icon, name, launch.
    bar->placeWidgetBefore(ui->actionLaunchInstance, changeIconButton);

    renameButton = new LabeledToolButton(this);
    renameButton->setObjectName(QStringLiteral("renameButton"));
    renameButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(renameButton, &QToolButton::clicked, this, &MainWindow::on_actionRenameInstance_triggered);
    bar->placeWidgetBefore(ui->actionLaunchInstance, renameButton);

    // The separator is placed by the action the bar keeps in its entry, not by
    // actionLaunchInstance directly. If the bar has no entry for it, the separator is left out.
    const auto launch = bar->findEntry(ui->actionLaunchInstance);
    if (launch != bar->entries().cend())
        bar->insertSeparator(launch->barAction);

    // With InstantPopup a click opens the menu at once instead of triggering the action. The
    // lookup yields null when the action has no tool button in the bar, hence the checks here and
    // below.
    ui->actionFoldersButton->setMenu(ui->foldersMenu);
    if (auto *button = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->actionFoldersButton)))
        button->setPopupMode(QToolButton::InstantPopup);

    helpMenuButton = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->actionHelpButton));
    auto *helpMenu = new QMenu(this);
    // The button's menu shares the action objects of the menu bar's help menu, so a changed text
    // or state shows in both. Only the update check is left out.
    for (QAction *action : ui->helpMenu->actions()) {
        if (action != ui->actionCheckUpdate)
            helpMenu->addAction(action);
    }
    ui->actionHelpButton->setMenu(helpMenu);
    if (helpMenuButton)
        helpMenuButton->setPopupMode(QToolButton::InstantPopup);
    if (auto *button = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->actionAccountsButton)))
        button->setPopupMode(QToolButton::InstantPopup);

    auto *exportMenu = new QMenu(this);
    exportMenu->addActions(
        {ui->actionExportInstanceZip, ui->actionExportInstanceMrPack, ui->actionExportInstanceFlamePack});
    ui->actionExportInstance->setMenu(exportMenu);
}

// Shows just those link actions for which the build has an address, and sets the state the actions
// have before an instance is selected.
void MainWindow::setupActionsFromBuild()
{
    const BuildInfo &build = BuildInfo::current();
    ui->actionReportBug->setVisible(!build.bugTrackerUrl.isEmpty());
    ui->actionMATRIX->setVisible(!build.matrixUrl.isEmpty());
    ui->actionDISCORD->setVisible(!build.discordUrl.isEmpty());
    ui->actionREDDIT->setVisible(!build.subredditUrl.isEmpty());
    ui->actionCheckUpdate->setVisible(m_services.host->updaterPresent());
    ui->actionAddToPATH->setVisible(false);

    // Nothing is selected yet; the saved selection is restored only near the end of the
    // constructor.
    ui->instanceToolBar->setEnabled(false);
    setInstanceActionsEnabled(false);
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("gamescope"))
        ui->mainToolBar->addAction(ui->actionCloseWindow);
    ui->actionViewJavaFolder->setEnabled(build.javaDownloaderEnabled);
    ui->actionCAT->setVisible(false);
    connect(ui->actionViewLog, &QAction::triggered, this, [this] { m_services.host->showLauncherLogWindow(); });
    ui->viewMenu->addAction(ui->instanceToolBar->toggleViewAction());
    ui->viewMenu->addAction(ui->newsToolBar->toggleViewAction());
    updateThemeMenu();
    updateMainToolBar();
}

void MainWindow::setupShortcuts()
{
    ui->actionAddInstance->setShortcut(QKeySequence::New);
    ui->actionSettings->setShortcut(QKeySequence::Preferences);
    ui->actionUndoTrashInstance->setShortcut(QKeySequence::Undo);
    // setShortcuts replaces all shortcuts of the action, so Backspace and the platform's own
    // delete keys are gathered in one list first.
    QList<QKeySequence> deleteKeys{QKeySequence(tr("Backspace"))};
    deleteKeys += QKeySequence::keyBindings(QKeySequence::Delete);
    ui->actionDeleteInstance->setShortcuts(deleteKeys);
    ui->actionCloseWindow->setShortcut(QKeySequence::Close);
    connect(ui->actionCloseWindow, &QAction::triggered, this, [this] { m_services.host->closeCurrentWindow(); });
    auto *quit = new QShortcut(QKeySequence::Quit, this);
    quit->setContext(Qt::WindowShortcut);
    // Quits the whole application, whereas the close action above asks the host to close just the
    // current window.
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
}

// Without a network there is no checker, and its pointer must be tested wherever it is used. The
// label is created in either case.
void MainWindow::setupNews()
{
    if (m_services.network)
        newsChecker = new NewsChecker(m_services.network, m_services.newsFeedUrl);
    newsLabel = new QToolButton();
    newsLabel->setIcon(QIcon::fromTheme(QStringLiteral("news")));
    newsLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    newsLabel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newsLabel->setFocusPolicy(Qt::NoFocus);
    // The tool bar takes ownership of the label, which is why it was created without a parent.
    ui->newsToolBar->insertWidget(ui->actionMoreNews, newsLabel);
    connect(newsLabel, &QAbstractButton::clicked, this, &MainWindow::newsButtonClicked);
    if (newsChecker)
        connect(newsChecker, &NewsChecker::newsLoaded, this, &MainWindow::updateNewsLabel);
    updateNewsLabel();
}

// Creates the view, its delegate and the sorted proxy between the view and the instance list. The
// shell must exist already, as it is the view's parent and holds the page layout the view goes
// into.
void MainWindow::setupInstanceView()
{
    view = new InstanceView(shell);
    view->setObjectName(QStringLiteral("instanceView"));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *delegate = new ListViewDelegate(view);
    view->setItemDelegate(delegate);
    view->setFrameShape(QFrame::NoFrame);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(delegate, &ListViewDelegate::textChanged, this, &MainWindow::renameSelectedInstance);
    // Lets eventFilter see the view's keys first: Delete, F2, F5 and the hidden sequence.
    view->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &MainWindow::showInstanceContextMenu);
    // The drop is handled through a queued call, after the drop event has returned, so lengthy
    // work or a dialog does not hold up the drag's source. Queued arguments are copied by their
    // meta type, which is registered here.
    qRegisterMetaType<QList<QUrl>>();
    connect(view, &InstanceView::droppedURLs, this, &MainWindow::openUrlOrFile, Qt::QueuedConnection);

    proxymodel = new InstanceProxyModel(m_services.icons, this);
    proxymodel->setSourceModel(m_services.instances);
    // Sorted before the view gets the model, so the view starts with the rows in order.
    proxymodel->sort(0);
    connect(proxymodel, &QAbstractItemModel::dataChanged, this, &MainWindow::instanceDataChanged);
    view->setModel(proxymodel);

    InstanceList *instances = m_services.instances;
    // The view asks for collapsed groups and hands over group changes through these functions,
    // without needing the instance list itself. They capture the bare pointer, so the list must
    // outlive any call the view makes.
    view->setCollapseSource([instances](const QString &group) { return instances->isGroupCollapsed(group); });
    view->setGroupAssigner(
        [instances](const QString &id, const QString &group) { instances->assignGroup(id, group); });
    connect(view, &InstanceView::groupStateChanged, instances, &InstanceList::on_GroupStateChanged);
    connect(instances, &QAbstractItemModel::rowsInserted, this, &MainWindow::instancesArrived);
    // The recent instances are the most recent of all: counted once every instance is in.
    connect(instances, &InstanceList::instancesLoaded, this, &MainWindow::refreshDashboard);
    shell->instancesPageLayout->addWidget(view, 1);
    // Made after the shell, the grid would come last in the Tab order, after the window buttons.
    QWidget::setTabOrder(shell->newInstanceButton, view);
}

void MainWindow::setupSettingsToggles()
{
    ui->actionCAT->setPriority(QAction::LowPriority);
    applyCatSettings();
    connect(ui->actionCAT, &QAction::toggled, this, &MainWindow::onCatToggled);

    // The pattern for both settings below: the check mark is set before the signal is connected,
    // so setting it does not run the slot. The slot is then called once by hand, which applies the
    // value even when the check mark did not change.
    const bool statusBarVisible = readBoolSetting(QStringLiteral("StatusBarVisible"), false);
    ui->actionToggleStatusBar->setChecked(statusBarVisible);
    connect(ui->actionToggleStatusBar, &QAction::toggled, this, &MainWindow::setStatusBarVisibility);
    setStatusBarVisibility(statusBarVisible);

    const bool toolbarsLocked = readBoolSetting(QStringLiteral("ToolbarsLocked"), false);
    ui->actionLockToolbars->setChecked(toolbarsLocked);
    connect(ui->actionLockToolbars, &QAction::toggled, this, &MainWindow::lockToolbars);
    lockToolbars(toolbarsLocked);
}

void MainWindow::setupServiceConnections()
{
    connect(view, &QAbstractItemView::activated, this, &MainWindow::instanceActivated);
    // The view gets a new selection model with setModel, so this connection must come after
    // setupInstanceView. A later setModel would leave it attached to the old selection model.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &MainWindow::instanceChanged);
    connect(m_services.icons, &IconList::iconUpdated, this, &MainWindow::iconUpdated);
    connect(m_services.instances, &InstanceList::dataIsInvalid, this, &MainWindow::selectionBad);
    connect(m_services.instances, &InstanceList::instanceSelectRequest, this, &MainWindow::instanceSelectRequest);

    statusLabel = new QLabel(tr("No instance selected"), this);
    playTimeLabel = new QLabel(tr("Total playtime: 0s"), this);
    ui->statusBar->addPermanentWidget(statusLabel, 1);
    ui->statusBar->addPermanentWidget(playTimeLabel, 0);

    // The expanding spacer takes up the free room and so pushes the accounts button to the far end
    // of the bar.
    auto *spacer = new QWidget();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->mainToolBar->insertWidget(ui->actionAccountsButton, spacer);
}

void MainWindow::setupAccounts()
{
    // Makes a long account list scroll instead of spreading over several columns.
    ui->accountsMenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    shell->accountButton->setMenu(ui->accountsMenu);
    repopulateAccountsMenu();
    if (AccountList *accounts = m_services.accounts) {
        // The three signals share one signature and one slot, so any change to the list or its
        // default account leads to the same refresh.
        for (auto signal : {&AccountList::defaultAccountChanged, &AccountList::listActivityChanged,
                            &AccountList::listChanged})
            connect(accounts, signal, this, &MainWindow::defaultAccountChanged);
    }
    // Called once by hand, as no signal reports the state the list already has, and also when
    // there is no account list.
    defaultAccountChanged();
}

// Connects what the user asks for in the shell to the window's actions and to the dashboard. The
// dashboard is a receiver here, so it has to exist before this step.
void MainWindow::setupShellRequests()
{
    using Shell = VeltraneShellWidget;
    // Builds a slot that opens one instance page in the shell. Title and description are only
    // marked for translation by the callers and translated when the slot runs, so they follow the
    // current language. The captured pointers stay valid because they point to string literals.
    const auto instancePage = [this](int page, const char *title, const char *description, const char *pageId) {
        return [this, page, title, description, pageId] {
            showInstancePageInShell(page, tr(title), tr(description), QString::fromLatin1(pageId));
        };
    };
    // Refreshes at once after switching to the page, so the user need not wait for the timer's
    // next tick.
    const auto showLogs = [this] {
        shell->setPage(Shell::Logs);
        refreshLogPreview();
    };
    connect(shell, &Shell::playRequested, this, &MainWindow::playSelectedInstance);
    connect(shell, &Shell::stopRequested, this, &MainWindow::on_actionKillInstance_triggered);
    connect(shell, &Shell::addInstanceRequested, this, &MainWindow::on_actionAddInstance_triggered);
    connect(shell, &Shell::editInstanceRequested, this,
            instancePage(Shell::InstanceSettings, QT_TR_NOOP("Instance Settings"),
                         QT_TR_NOOP("Configure the selected Minecraft instance."), "instance-settings"));
    connect(shell, &Shell::settingsRequested, this, &MainWindow::showSettingsPageInShell);
    connect(shell, &Shell::accountsRequested, this, &MainWindow::showAccountsPageInShell);
    connect(shell, &Shell::refreshClientRequested, this, &MainWindow::repairVeltraneClient);
    connect(shell, &Shell::openModsRequested, this,
            instancePage(Shell::Mods, QT_TR_NOOP("Mods"),
                         QT_TR_NOOP("Install, update, enable and remove mods for the selected Veltrane instance."),
                         "mods"));
    connect(shell, &Shell::openResourcePacksRequested, this,
            instancePage(Shell::ResourcePacks, QT_TR_NOOP("Resource Packs"),
                         QT_TR_NOOP("Install and manage resource packs for the selected Veltrane instance."),
                         "resourcepacks"));
    connect(shell, &Shell::openServersRequested, this,
            instancePage(Shell::Servers, QT_TR_NOOP("Servers"),
                         QT_TR_NOOP("Manage multiplayer servers for the selected Veltrane instance."), "servers"));
    connect(shell, &Shell::openProfilesRequested, this, &MainWindow::showAccountsPageInShell);
    connect(shell, &Shell::openSettingsPageRequested, this, &MainWindow::showSettingsPageInShell);
    connect(shell, &Shell::recentInstancePlayRequested, m_dashboard, &VeltraneDashboard::playRecentInstance);
    connect(shell, &Shell::openInstanceFolderRequested, this, &MainWindow::on_actionViewSelectedInstFolder_triggered);
    connect(shell, &Shell::refreshLogsRequested, this, &MainWindow::refreshLogPreview);
    connect(shell, &Shell::openGameConsoleRequested, this, showLogs);
    connect(shell, &Shell::launcherLogsRequested, this, showLogs);
    connect(shell, &Shell::modulePreferenceChanged, this, &MainWindow::onModulePreferenceChanged);

    // Ticks every second for as long as the window exists, but reads the log only while the Logs
    // page is showing.
    m_logRefreshTimer = new QTimer(this);
    m_logRefreshTimer->setObjectName(QStringLiteral("logRefreshTimer"));
    m_logRefreshTimer->setInterval(1000);
    connect(m_logRefreshTimer, &QTimer::timeout, this, [this] {
        if (shell && shell->isLogsPage())
            refreshLogPreview();
    });
    m_logRefreshTimer->start();

    // Each selector reports just its own new value, while the dashboard needs the pair. The
    // channel is therefore read from its combo box here, and below the version from profileCombo.
    connect(shell, &Shell::minecraftVersionChanged, this, [this](const QString &version) {
        m_dashboard->onSelectorChanged(version, shell->channelCombo->currentData(Qt::UserRole).toString());
    });
    connect(shell, &Shell::veltraneChannelChanged, this, [this](const QString &channelId) {
        m_dashboard->onSelectorChanged(shell->profileCombo->currentData(Qt::UserRole).toString(), channelId);
    });
}

// Accepts a real boolean as well as the texts true, false, 1 and 0 in any case and with spaces
// around them: " True " counts as true. Any other content, such as "yes", logs a warning and gives
// the default.
bool MainWindow::readBoolSetting(const QString &id, bool defaultValue) const
{
    // An unregistered setting reads as invalid; a hand-edited file may hold anything.
    const QVariant value = m_services.settings->value(id);
    if (!value.isValid())
        return defaultValue;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    qWarning() << "Setting" << id << "holds" << value.toString() << "- using" << defaultValue;
    return defaultValue;
}

// Runs at the end of construction and again on each language change. The generated texts come
// first, because setting them brings back the plain wording and the %1 marks that the later steps
// replace.
void MainWindow::retranslateUi()
{
    statusLabel->setText(m_selectedInstance ? m_selectedInstance->statusText() : tr("No instance selected"));
    ui->retranslateUi(this);
    if (m_services.accounts) {
        if (const MinecraftAccount::Ptr account = m_services.accounts->defaultAccount()) {
            const QString label = account->labelWithStatus();
            ui->actionAccountsButton->setText(account->isInUse() ? QObject::tr("%1 (in use)").arg(label) : label);
        }
    }
    // Copied after the actions have their new texts; earlier the buttons would take the tool tips
    // of the previous language.
    changeIconButton->setToolTip(ui->actionChangeInstIcon->toolTip());
    renameButton->setToolTip(ui->actionRenameInstance->toolTip());
    const QString displayName = BuildInfo::current().displayName;
    // The marker is checked first because QString::arg warns when the text has no place for its
    // argument.
    if (helpMenuButton && helpMenuButton->toolTip().contains(QLatin1String("%1")))
        helpMenuButton->setToolTip(helpMenuButton->toolTip().arg(displayName));
    for (QAction *action : ui->helpMenu->actions()) {
        if (action->text().contains(QLatin1String("%1")))
            action->setText(action->text().arg(displayName));
        if (action->toolTip().contains(QLatin1String("%1")))
            action->setToolTip(action->toolTip().arg(displayName));
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

// Releasing Alt shows the menu bar or hides it again. With MenuBarInsteadOfToolBar on, the key
// goes to QMainWindow like any other.
void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt && !readBoolSetting(QStringLiteral("MenuBarInsteadOfToolBar"), false)) {
        ui->menuBar->setVisible(!ui->menuBar->isVisible());
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

QMenu *MainWindow::createPopupMenu()
{
    QMenu *menu = QMainWindow::createPopupMenu();
    // QMainWindow returns null when it has no bar or dock to list; the two actions below still
    // need a menu.
    if (!menu)
        menu = new QMenu(this);
    // Takes the entry out of this menu only, so the main tool bar cannot be switched from here.
    // The action stays with its tool bar.
    menu->removeAction(ui->mainToolBar->toggleViewAction());
    menu->addAction(ui->actionToggleStatusBar);
    menu->addAction(ui->actionLockToolbars);
    return menu;
}

// Hides every bar, since the shell fills the window. During construction setStatusBarVisibility
// runs later, so a saved choice can bring the status bar back.
void MainWindow::updateMainToolBar()
{
    ui->menuBar->setVisible(false);
    ui->mainToolBar->setVisible(false);
    ui->instanceToolBar->setVisible(false);
    ui->newsToolBar->setVisible(false);
    ui->statusBar->setVisible(false);
}

// Applies and stores the choice in one go; the call during setup therefore writes back the value
// it has just read.
void MainWindow::setStatusBarVisibility(bool visible)
{
    ui->statusBar->setVisible(visible);
    m_services.settings->setValue(QStringLiteral("StatusBarVisible"), visible);
}

void MainWindow::lockToolbars(bool locked)
{
    // The cast gives the list a single element type, which the loop over braces needs.
    for (QToolBar *bar : {ui->mainToolBar, static_cast<QToolBar *>(ui->instanceToolBar), ui->newsToolBar})
        bar->setMovable(!locked);
    m_services.settings->setValue(QStringLiteral("ToolbarsLocked"), locked);
}

// Switches the rainbow on or off. There is no flag for it: the main tool bar's style sheet is the
// state, so the comparison works only while both branches use the same text for that bar.
void MainWindow::konamiTriggered()
{
    const QString horizontal = mainWindowSecretSheet("x2:1, y2:0");
    if (ui->mainToolBar->styleSheet() == horizontal) {
        for (QWidget *widget : {static_cast<QWidget *>(ui->mainToolBar), static_cast<QWidget *>(ui->instanceToolBar),
                                ui->centralWidget, static_cast<QWidget *>(ui->newsToolBar),
                                static_cast<QWidget *>(ui->statusBar)})
            widget->setStyleSheet(QString());
        qDebug() << "Super Secret Mode DEACTIVATED!";
        return;
    }
    ui->mainToolBar->setStyleSheet(horizontal);
    ui->instanceToolBar->setStyleSheet(mainWindowSecretSheet("x2:0, y2:1"));
    ui->centralWidget->setStyleSheet(mainWindowSecretSheet("x2:1, y2:1"));
    ui->newsToolBar->setStyleSheet(horizontal);
    ui->statusBar->setStyleSheet(horizontal);
    qDebug() << "Super Secret Mode ACTIVATED!";
}

// Serves two watched objects: the native window for grabs at the frame, and the instance view for
// keys. Returning true ends the event's journey there; everything not handled goes on to
// QMainWindow's filter.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && handleFrameMouse(event))
        return true;
    if (watched == view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Fed before the switch, so each key press the view receives counts, including those
        // consumed below. The arrows of the sequence still reach the view and move its selection.
        secretEventFilter->input(key->key());
        switch (key->key()) {
        case Qt::Key_Delete:
            on_actionDeleteInstance_triggered();
            return true;
        case Qt::Key_F2:
            on_actionRenameInstance_triggered();
            return true;
        case Qt::Key_F5:
            m_services.instances->reloadInstances();
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // The native window exists from the first show on; its mouse events reach the filter before
    // any child widget sees them.
    if (QWindow *handle = windowHandle(); handle && !m_frameFilterInstalled) {
        handle->installEventFilter(this);
        // A window can be shown many times; the flag limits the installation to the first time a
        // native window is there.
        m_frameFilterInstalled = true;
    }
    QMainWindow::showEvent(event);
}

bool MainWindow::handleFrameMouse(QEvent *event)
{
    // Without a system frame the edges are ours to grab: a press in the 7-pixel band hands the
    // resize to the window manager; hovering the band shows the matching cursor.
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const Qt::Edges edges =
        FrameHitTest::edgesAt(mouse->position().toPoint(), size(), isMaximized() || isFullScreen());
    if (event->type() == QEvent::MouseMove) {
        // The cursor changes only when the edges differ from the last ones and no button is held,
        // so it stays put during a drag. In a 1460 x 860 window, moving to (1457, 400) gives the
        // right edge and the horizontal cursor; moving back inside gives no edge and removes it.
        if (mouse->buttons() == Qt::NoButton && edges != m_frameCursorEdges) {
            if (edges)
                windowHandle()->setCursor(mainWindowFrameCursor(edges));
            else
                windowHandle()->unsetCursor();
            m_frameCursorEdges = edges;
        }
        // Moves are never consumed, so the widgets under the band keep their hover behaviour.
        return false;
    }
    if (!edges || mouse->button() != Qt::LeftButton)
        return false;
    // The result is false when the platform cannot start the resize; the press then goes on to the
    // widgets as usual.
    return windowHandle()->startSystemResize(edges);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Settings typed into the dashboard's embedded pages are kept as when the user leaves them;
    // a page that refuses its edits keeps the window open, so they are not lost unseen.
    if (shell && !shell->applyEmbeddedPages()) {
        // Ends the close before anything is stored or announced.
        event->ignore();
        return;
    }
    // The application restores these when it opens the next main window.
    m_services.settings->setValue(QStringLiteral("MainWindowState"), QString::fromLatin1(saveState().toBase64()));
    // The geometry is binary data; Base64 turns it into plain ASCII text that a settings file can
    // hold.
    m_services.settings->setValue(QStringLiteral("MainWindowGeometry"),
                                  QString::fromLatin1(saveGeometry().toBase64()));
    // Sent only after the state is stored and never for a refused close, so listeners can rely on
    // both.
    emit isClosing();
    event->accept();
}
