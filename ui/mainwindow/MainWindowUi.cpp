/*
 * Builds the main window's fixed interface: a table drives the creation of the actions, the bars
 * and menus are made empty, and then the actions are placed in them. setupUi runs these steps in
 * order, sets the texts and connects the window's slots by object name. The record's pointers are
 * the shared state, and each later step uses what an earlier one stored there. The window or one
 * of its children owns the widgets and actions, so the record frees nothing. Menus that depend on
 * accounts, themes or the selected instance are filled elsewhere.
 */
#include "ui/mainwindow/MainWindowUi.h"

#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

// One row of the table that createActions walks. A new action needs a member in the record, a row
// here and a text in retranslateUi. Without the row its pointer is not set by createActions, and
// the text loop would still use it.
struct MainWindowActionEntry {
    // Pointer to the member that receives the action, so one loop can fill differently named
    // fields.
    QAction *MainWindowUi::*member;
    // Becomes the object name. It must match the middle part of a slot such as
    // on_actionAddInstance_triggered, or connectSlotsByName won't connect the two.
    const char *name;
    const char *icon; // theme icon name; empty for none
};

// In the record's order; the texts are set by retranslateUi.
constexpr MainWindowActionEntry mainWindowActionEntries[] = {
    {&MainWindowUi::actionMoreNews, "actionMoreNews", "news"},
    {&MainWindowUi::actionCAT, "actionCAT", "cat"},
    {&MainWindowUi::actionToggleStatusBar, "actionToggleStatusBar", ""},
    {&MainWindowUi::actionLockToolbars, "actionLockToolbars", ""},
    {&MainWindowUi::actionUndoTrashInstance, "actionUndoTrashInstance", ""},
    {&MainWindowUi::actionAddInstance, "actionAddInstance", "new"},
    {&MainWindowUi::actionCheckUpdate, "actionCheckUpdate", "checkupdate"},
    {&MainWindowUi::actionSettings, "actionSettings", "settings"},
    {&MainWindowUi::actionManageSkins, "actionManageSkins", "settings"},
    {&MainWindowUi::actionManageAccounts, "actionManageAccounts", "accounts"},
    {&MainWindowUi::actionLaunchInstance, "actionLaunchInstance", "launch"},
    {&MainWindowUi::actionKillInstance, "actionKillInstance", "status-bad"},
    {&MainWindowUi::actionRenameInstance, "actionRenameInstance", "rename"},
    {&MainWindowUi::actionChangeInstGroup, "actionChangeInstGroup", "tag"},
    {&MainWindowUi::actionChangeInstIcon, "actionChangeInstIcon", ""},
    {&MainWindowUi::actionEditInstance, "actionEditInstance", "settings"},
    {&MainWindowUi::actionViewSelectedInstFolder, "actionViewSelectedInstFolder", "viewfolder"},
    {&MainWindowUi::actionDeleteInstance, "actionDeleteInstance", "delete"},
    {&MainWindowUi::actionCopyInstance, "actionCopyInstance", "copy"},
    {&MainWindowUi::actionExportInstance, "actionExportInstance", "export"},
    {&MainWindowUi::actionExportInstanceZip, "actionExportInstanceZip", "launcher"},
    {&MainWindowUi::actionExportInstanceMrPack, "actionExportInstanceMrPack", "modrinth"},
    {&MainWindowUi::actionExportInstanceFlamePack, "actionExportInstanceFlamePack", "flame"},
    {&MainWindowUi::actionCreateInstanceShortcut, "actionCreateInstanceShortcut", "shortcut"},
    {&MainWindowUi::actionNoAccountsAdded, "actionNoAccountsAdded", "noaccount"},
    {&MainWindowUi::actionNoDefaultAccount, "actionNoDefaultAccount", "noaccount"},
    {&MainWindowUi::actionCloseWindow, "actionCloseWindow", "status-bad"},
    {&MainWindowUi::actionViewInstanceFolder, "actionViewInstanceFolder", "viewfolder"},
    {&MainWindowUi::actionViewLauncherRootFolder, "actionViewLauncherRootFolder", "viewfolder"},
    {&MainWindowUi::actionViewCentralModsFolder, "actionViewCentralModsFolder", "centralmods"},
    {&MainWindowUi::actionViewSkinsFolder, "actionViewSkinsFolder", "viewfolder"},
    {&MainWindowUi::actionViewIconsFolder, "actionViewIconsFolder", "viewfolder"},
    {&MainWindowUi::actionViewLogsFolder, "actionViewLogsFolder", "viewfolder"},
    {&MainWindowUi::actionChangeTheme, "actionChangeTheme", ""},
    {&MainWindowUi::actionReportBug, "actionReportBug", "bug"},
    {&MainWindowUi::actionDISCORD, "actionDISCORD", "discord"},
    {&MainWindowUi::actionMATRIX, "actionMATRIX", "matrix"},
    {&MainWindowUi::actionREDDIT, "actionREDDIT", "reddit-alien"},
    {&MainWindowUi::actionAbout, "actionAbout", "about"},
    {&MainWindowUi::actionClearMetadata, "actionClearMetadata", "refresh"},
    {&MainWindowUi::actionViewLog, "actionViewLog", "log"},
    {&MainWindowUi::actionAddToPATH, "actionAddToPATH", "custom-commands"},
    {&MainWindowUi::actionFoldersButton, "actionFoldersButton", "viewfolder"},
    {&MainWindowUi::actionHelpButton, "actionHelpButton", "help"},
    {&MainWindowUi::actionAccountsButton, "actionAccountsButton", "noaccount"},
    {&MainWindowUi::actionOpenWiki, "actionOpenWiki", "help"},
    {&MainWindowUi::actionViewWidgetThemeFolder, "actionViewWidgetThemeFolder", "viewfolder"},
    {&MainWindowUi::actionViewIconThemeFolder, "actionViewIconThemeFolder", "viewfolder"},
    {&MainWindowUi::actionViewCatPackFolder, "actionViewCatPackFolder", "viewfolder"},
    {&MainWindowUi::actionViewJavaFolder, "actionViewJavaFolder", "viewfolder"},
};

// Gives a bar its common settings and docks it in the area. The caller creates the bar, so a plain
// QToolBar and a WideBar can go through the same steps.
QToolBar *mainWindowToolBar(QMainWindow *window, QToolBar *bar, const char *name, Qt::ToolBarAreas areas,
                            Qt::ToolBarArea area)
{
    // QMainWindow's saveState and restoreState tell toolbars apart by object name, so renaming one
    // loses its saved place.
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAllowedAreas(areas);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bar can be moved between its allowed areas but not torn off into a window of its own.
    bar->setFloatable(false);
    window->addToolBar(area, bar);
    return bar;
}

// Makes an empty menu owned by the menu bar. It isn't visible in the bar until fillMenus adds its
// action there.
QMenu *mainWindowMenu(QMenuBar *menuBar, const char *name, bool toolTipsVisible)
{
    auto *menu = new QMenu(menuBar);
    menu->setObjectName(QString::fromLatin1(name));
    // QMenu hides the tooltips of its entries by default, so a menu that should show them has to
    // ask for it.
    menu->setToolTipsVisible(toolTipsVisible);
    return menu;
}

} // namespace

void MainWindowUi::createActions(QMainWindow *window)
{
    // Cache for this call: an icon name that several rows share, such as "viewfolder", is looked
    // up in the theme once and then reused.
    QHash<QString, QIcon> icons;
    for (const MainWindowActionEntry &entry : mainWindowActionEntries) {
        // The window is the parent. That gives the action its owner and lets connectSlotsByName
        // find it among the window's children.
        auto *action = new QAction(window);
        action->setObjectName(QString::fromLatin1(entry.name));
        const QString iconName = QString::fromLatin1(entry.icon);
        // An empty name leaves the action without an icon and skips the theme lookup.
        if (!iconName.isEmpty()) {
            auto found = icons.find(iconName);
            if (found == icons.end())
                found = icons.insert(iconName, QIcon::fromTheme(iconName));
            action->setIcon(*found);
        }
        // Stores the action in the field that the row names. The statements after the loop use
        // these fields directly, so they can't move above it.
        this->*entry.member = action;
    }
    // These hold an on or off state. Without this, a later setChecked, such as the one for the
    // cat, would have no effect.
    for (QAction *checkable : {actionCAT, actionToggleStatusBar, actionLockToolbars, actionNoDefaultAccount})
        checkable->setCheckable(true);
    // Nothing has been trashed yet. Deleting an instance enables it later if the list reports that
    // an undo is possible.
    actionUndoTrashInstance->setEnabled(false);
    // The roles matter on macOS, where Qt moves entries with such a role into the application
    // menu.
    actionCheckUpdate->setMenuRole(QAction::ApplicationSpecificRole);
    actionSettings->setMenuRole(QAction::PreferencesRole);
    // Holding the key down must not trigger the deletion again and again.
    actionDeleteInstance->setAutoRepeat(false);
    // Keeps the entry in the File menu. By default Qt may guess a role from an action's text and
    // move it on macOS.
    actionCloseWindow->setMenuRole(QAction::NoRole);
    actionAbout->setMenuRole(QAction::AboutRole);
}

// Creates the containers and attaches them to the window, without any entries. It has to run
// before fillMenus and retranslateUi, which use these pointers unchecked.
void MainWindowUi::createBars(QMainWindow *window)
{
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // No spacing and no margins, so whatever is put into the layout reaches the window's edges.
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    window->setCentralWidget(centralWidget);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    // The main and news bars may sit at the top or bottom, while the instance bar further down is
    // limited to the sides.
    mainToolBar = mainWindowToolBar(window, new QToolBar(window), "mainToolBar",
                                    Qt::TopToolBarArea | Qt::BottomToolBarArea, Qt::TopToolBarArea);
    newsToolBar = mainWindowToolBar(window, new QToolBar(window), "newsToolBar",
                                    Qt::TopToolBarArea | Qt::BottomToolBarArea, Qt::BottomToolBarArea);
    newsToolBar->setIconSize(QSize(16, 16));
    instanceToolBar = new WideBar(window);
    // Read when the bar makes its buttons: set before any action is added.
    instanceToolBar->setProperty("useDefaultAction", true);
    // Goes through the same helper after its property is set. The helper adds no actions, so the
    // order that the property needs still holds.
    mainWindowToolBar(window, instanceToolBar, "instanceToolBar", Qt::LeftToolBarArea | Qt::RightToolBarArea,
                      Qt::RightToolBarArea);
    instanceToolBar->setIconSize(QSize(16, 16));

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // A starting size only: the window's layout places the menu bar once it is set.
    menuBar->setGeometry(QRect(0, 0, 800, 30));
    fileMenu = mainWindowMenu(menuBar, "fileMenu", true);
    editMenu = mainWindowMenu(menuBar, "editMenu", true);
    viewMenu = mainWindowMenu(menuBar, "viewMenu", true);
    foldersMenu = mainWindowMenu(menuBar, "foldersMenu", true);
    // Tooltips start off here. repopulateAccountsMenu turns them on when the Microsoft entry is
    // greyed out and has to explain why.
    accountsMenu = mainWindowMenu(menuBar, "accountsMenu", false);
    helpMenu = mainWindowMenu(menuBar, "helpMenu", true);
    window->setMenuBar(menuBar);
}

// Puts the actions into bars and menus in display order. One action can sit in several places and
// share its state, so disabling it in one place disables it in the others. Some are left out on
// purpose of placement elsewhere: actionRenameInstance, for instance, is added by the grid's
// context menu.
void MainWindowUi::fillMenus()
{
    mainToolBar->addAction(actionAddInstance);
    mainToolBar->addSeparator();
    mainToolBar->addActions({actionFoldersButton, actionSettings, actionHelpButton, actionCheckUpdate});
    mainToolBar->addSeparator();
    mainToolBar->addActions({actionCAT, actionAccountsButton});

    newsToolBar->addAction(actionMoreNews);

    // This bar is filled through WideBar's own append methods and not through addAction as the two
    // plain bars are.
    instanceToolBar->appendAction(actionLaunchInstance);
    instanceToolBar->appendAction(actionKillInstance);
    instanceToolBar->appendSeparator();
    for (QAction *action : {actionEditInstance, actionChangeInstGroup, actionViewSelectedInstFolder,
                            actionExportInstance, actionCopyInstance, actionDeleteInstance,
                            actionCreateInstanceShortcut})
        instanceToolBar->appendAction(action);

    // The order of this list is the order of the menus in the bar, from left to right.
    for (QMenu *menu : {fileMenu, editMenu, viewMenu, foldersMenu, accountsMenu, helpMenu})
        menuBar->addAction(menu->menuAction());

    // createInstanceContextMenu cuts its entries out of this menu by position. Of the 15 entries,
    // separators included, it drops the first and the last three and keeps 11, from the first
    // separator to actionCreateInstanceShortcut. Adding entries at either end shifts that cut.
    fileMenu->addAction(actionAddInstance);
    fileMenu->addSeparator();
    fileMenu->addActions({actionLaunchInstance, actionKillInstance});
    fileMenu->addSeparator();
    fileMenu->addActions({actionEditInstance, actionChangeInstGroup, actionViewSelectedInstFolder, actionExportInstance,
                          actionCopyInstance, actionDeleteInstance, actionCreateInstanceShortcut});
    fileMenu->addSeparator();
    // With the separator before them, these are the three entries that the context menu drops from
    // the end.
    fileMenu->addActions({actionSettings, actionCloseWindow});

    editMenu->addAction(actionUndoTrashInstance);

    // Becomes a submenu when updateThemeMenu gives the action a menu. Until then it is a plain
    // entry.
    viewMenu->addAction(actionChangeTheme);
    viewMenu->addSeparator();
    viewMenu->addActions({actionCAT, actionToggleStatusBar, actionLockToolbars});
    // Nothing follows this separator here. QMenu hides a separator at the end by default, so it
    // shows once something is added after it.
    viewMenu->addSeparator();

    foldersMenu->addActions({actionViewLauncherRootFolder, actionViewLogsFolder});
    foldersMenu->addSeparator();
    foldersMenu->addActions({actionViewInstanceFolder, actionViewIconsFolder, actionViewCentralModsFolder,
                             actionViewJavaFolder, actionViewSkinsFolder});
    foldersMenu->addSeparator();
    foldersMenu->addActions({actionViewWidgetThemeFolder, actionViewIconThemeFolder, actionViewCatPackFolder});

    helpMenu->addActions({actionClearMetadata, actionReportBug, actionViewLog, actionAddToPATH});
    helpMenu->addSeparator();
    helpMenu->addActions({actionMATRIX, actionDISCORD, actionREDDIT});
    helpMenu->addSeparator();
    // actionMoreNews is also on the news bar, so when updateNewsLabel hides it for lack of news it
    // disappears from both.
    helpMenu->addActions({actionMoreNews, actionCheckUpdate, actionOpenWiki, actionAbout});
}

// Call once for a window, before any member of the record is used. The steps depend on each other:
// bars and menus need no actions to exist, but filling them needs both, and the texts need the
// finished widgets.
void MainWindowUi::setupUi(QMainWindow *window)
{
    // A name given by the caller is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(800, 600);
    createActions(window);
    createBars(window);
    fillMenus();
    retranslateUi(window);
    // Connects slots named on_object_signal to the children with that object name, for example
    // on_actionDeleteInstance_triggered to actionDeleteInstance. It comes last because the
    // children must exist and have their names. Connecting such a slot by hand as well would make
    // it run twice.
    QMetaObject::connectSlotsByName(window);
}

// Sets texts, tooltips, shortcuts and titles and creates nothing, so it can run again after a
// language change. A repeat also resets texts that were changed at run time: the accounts button
// reads "Accounts" again until the account display is refreshed.
void MainWindowUi::retranslateUi(QMainWindow *)
{
    struct Text {
        QAction *action;
        QString text;
        QString toolTip;
    };
    // Built anew on every call and not static, because tr has to look the texts up in the language
    // of the moment. The %1 markers pass through unchanged, so a second call puts them back.
    const Text texts[] = {
        {actionMoreNews, tr("More News..."), tr("Open the development blog to read more news about %1.")},
        {actionCAT, tr("&Meow"), tr("It's a fluffy kitty :3")},
        {actionToggleStatusBar, tr("Status Bar"), {}},
        {actionLockToolbars, tr("Lock Toolbars"), {}},
        {actionUndoTrashInstance, tr("&Undo Last Instance Deletion"), {}},
        {actionAddInstance, tr("Add Instanc&e..."), tr("Add a new instance.")},
        {actionCheckUpdate, tr("&Update..."), tr("Check for new updates for %1.")},
        {actionSettings, tr("Setti&ngs..."), tr("Change settings.")},
        {actionManageSkins, tr("Manage &Skins..."), {}},
        {actionManageAccounts, tr("&Manage Accounts..."), {}},
        {actionLaunchInstance, tr("&Launch"), tr("Launch the selected instance.")},
        {actionKillInstance, tr("&Kill"), tr("Kill the running instance.")},
        {actionRenameInstance, tr("Rename"), tr("Rename the selected instance.")},
        {actionChangeInstGroup, tr("&Change Group..."), tr("Change the selected instance's group.")},
        {actionChangeInstIcon, tr("Change Icon"), tr("Change the selected instance's icon.")},
        {actionEditInstance, tr("&Edit..."), tr("Change the instance settings, mods and versions.")},
        {actionViewSelectedInstFolder, tr("&Folder"), tr("Open the selected instance's root folder in a file browser.")},
        {actionDeleteInstance, tr("Dele&te"), tr("Delete the selected instance.")},
        {actionCopyInstance, tr("Cop&y..."), tr("Copy the selected instance.")},
        {actionExportInstance, tr("E&xport..."), tr("Export the selected instance to supported formats.")},
        {actionExportInstanceZip, tr("Veltrane Client (zip)"), {}},
        {actionExportInstanceMrPack, tr("Modrinth (mrpack)"), {}},
        {actionExportInstanceFlamePack, tr("CurseForge (zip)"), {}},
        {actionCreateInstanceShortcut, tr("Create Shortcut"),
         tr("Creates a shortcut on a selected folder to launch the selected instance.")},
        {actionNoAccountsAdded, tr("No accounts added!"), {}},
        {actionNoDefaultAccount, tr("No Default Account"), {}},
        {actionCloseWindow, tr("Close &Window"), tr("Close the current window")},
        {actionViewInstanceFolder, tr("I&nstances"), tr("Open the instances folder in a file browser.")},
        {actionViewLauncherRootFolder, tr("Launcher &Data"), tr("Open the launcher's root folder in a file browser.")},
        {actionViewCentralModsFolder, tr("&Mods (Quick Access)"), tr("Open the mods folder in a file browser.")},
        {actionViewSkinsFolder, tr("&Skins"), tr("Open the skins folder in a file browser.")},
        {actionViewIconsFolder, tr("Instance &Icons"), tr("Open the instance icons folder in a file browser.")},
        {actionViewLogsFolder, tr("Launcher &Logs"), tr("Open the logs folder in a file browser.")},
        {actionChangeTheme, tr("Themes"), {}},
        {actionReportBug, tr("Report a Bug or Suggest a Feature"), tr("Open the bug tracker to report a bug with %1.")},
        {actionDISCORD, tr("&Discord Guild"), tr("Open %1 Discord guild.")},
        {actionMATRIX, tr("&Matrix Space"), tr("Open %1 Matrix space.")},
        {actionREDDIT, tr("Sub&reddit"), tr("Open %1 subreddit.")},
        {actionAbout, tr("&About %1"), tr("View information about %1.")},
        {actionClearMetadata, tr("&Clear Metadata Cache"), tr("Clear cached metadata")},
        {actionViewLog, tr("View logs"), tr("View current and previous launcher logs")},
        {actionAddToPATH, tr("Install to &PATH"), tr("Install a %1 symlink to /usr/local/bin")},
        {actionFoldersButton, tr("Folders"), tr("Open one of the folders shared between instances.")},
        {actionHelpButton, tr("Help"), tr("Get help with %1 or Minecraft.")},
        {actionAccountsButton, tr("Accounts"), {}},
        {actionOpenWiki, tr("%1 &Wiki"), tr("Open the %1 wiki")},
        {actionViewWidgetThemeFolder, tr("&Widget Themes"), tr("Open the widget themes folder in a file browser.")},
        {actionViewIconThemeFolder, tr("I&con Themes"), tr("Open the icon theme folder in a file browser.")},
        {actionViewCatPackFolder, tr("&Cat Packs"), tr("Open the cat packs folder in a file browser.")},
        {actionViewJavaFolder, tr("&Auto Downloaded Java"),
         tr("Open the Java folder in a file browser. Only available if the built-in Java downloader is used.")},
    };
    for (const Text &text : texts) {
        // An ampersand marks the letter that follows as the access key: "Cop&y..." is reached with
        // Y.
        text.action->setText(text.text);
        text.action->setToolTip(text.toolTip); // an empty one shows the text
    }
    // The key sequences go through tr, so a translation can choose other keys.
    actionKillInstance->setShortcut(QKeySequence(tr("Ctrl+K")));
    actionChangeInstGroup->setShortcut(QKeySequence(tr("Ctrl+G")));
    actionEditInstance->setShortcut(QKeySequence(tr("Ctrl+I")));
    actionCopyInstance->setShortcut(QKeySequence(tr("Ctrl+D")));
    // Completes the row of account keys: repopulateAccountsMenu gives the first nine accounts
    // Ctrl+1 to Ctrl+9, and 0 stands for no default.
    actionNoDefaultAccount->setShortcut(QKeySequence(tr("Ctrl+0")));

    // Toolbar titles don't show on the docked bars. They name them in the window's list for
    // showing and hiding toolbars.
    mainToolBar->setWindowTitle(tr("Main Toolbar"));
    newsToolBar->setWindowTitle(tr("News Toolbar"));
    instanceToolBar->setWindowTitle(tr("Instance Toolbar"));
    fileMenu->setTitle(tr("&File"));
    editMenu->setTitle(tr("&Edit"));
    viewMenu->setTitle(tr("&View"));
    // The access key is O because "&File" already uses F, and two menus with the same key would
    // compete for it.
    foldersMenu->setTitle(tr("F&olders"));
    accountsMenu->setTitle(tr("&Accounts"));
    helpMenu->setTitle(tr("&Help"));
}
