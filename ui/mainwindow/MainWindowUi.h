/*
 * Holds plain pointers to the objects a main window works with, so its code can reach an action or
 * menu as a member instead of searching for it. One public call fills them in, and a second takes
 * the same window to set the texts again, as after a language change. The private functions split
 * the building into actions, bars and menu contents, and hand results to each other through the
 * public members.
 */
#pragma once

#include <QCoreApplication>

// Only pointers are stored, so these declarations are enough here. Code that calls into a member
// has to include that class's header itself.
class QAction;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;
class WideBar;

// The main window's furniture: its actions, tool bars, menus and status bar, all children of the
// window. The window keeps its menus and tool bars hidden behind the dashboard, but the actions
// stay its command vocabulary: shortcuts, menus and the dashboard's requests all trigger them.
class MainWindowUi {
    // Gives this class, which is not a QObject, a tr() that looks texts up under the context
    // "MainWindow". Translations are filed by that name, so changing it would leave the existing
    // ones unfound.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // Every pointer starts as null and means nothing until setupUi() has run. The class has no
    // destructor: deletion is left to the Qt parent, and the pointers are not reset when that
    // happens.
    QAction *actionMoreNews = nullptr;
    QAction *actionCAT = nullptr;
    QAction *actionToggleStatusBar = nullptr;
    QAction *actionLockToolbars = nullptr;
    QAction *actionUndoTrashInstance = nullptr;
    QAction *actionAddInstance = nullptr;
    QAction *actionCheckUpdate = nullptr;
    QAction *actionSettings = nullptr;
    QAction *actionManageSkins = nullptr;
    QAction *actionManageAccounts = nullptr;
    QAction *actionLaunchInstance = nullptr;
    QAction *actionKillInstance = nullptr;
    QAction *actionRenameInstance = nullptr;
    QAction *actionChangeInstGroup = nullptr;
    QAction *actionChangeInstIcon = nullptr;
    QAction *actionEditInstance = nullptr;
    QAction *actionViewSelectedInstFolder = nullptr;
    QAction *actionDeleteInstance = nullptr;
    QAction *actionCopyInstance = nullptr;
    QAction *actionExportInstance = nullptr;
    QAction *actionExportInstanceZip = nullptr;
    QAction *actionExportInstanceMrPack = nullptr;
    QAction *actionExportInstanceFlamePack = nullptr;
    QAction *actionCreateInstanceShortcut = nullptr;
    QAction *actionNoAccountsAdded = nullptr;
    QAction *actionNoDefaultAccount = nullptr;
    QAction *actionCloseWindow = nullptr;
    QAction *actionViewInstanceFolder = nullptr;
    QAction *actionViewLauncherRootFolder = nullptr;
    QAction *actionViewCentralModsFolder = nullptr;
    QAction *actionViewSkinsFolder = nullptr;
    QAction *actionViewIconsFolder = nullptr;
    QAction *actionViewLogsFolder = nullptr;
    QAction *actionChangeTheme = nullptr;
    QAction *actionReportBug = nullptr;
    QAction *actionDISCORD = nullptr;
    QAction *actionMATRIX = nullptr;
    QAction *actionREDDIT = nullptr;
    QAction *actionAbout = nullptr;
    QAction *actionClearMetadata = nullptr;
    QAction *actionViewLog = nullptr;
    QAction *actionAddToPATH = nullptr;
    QAction *actionFoldersButton = nullptr;
    QAction *actionHelpButton = nullptr;
    QAction *actionAccountsButton = nullptr;
    QAction *actionOpenWiki = nullptr;
    QAction *actionViewWidgetThemeFolder = nullptr;
    QAction *actionViewIconThemeFolder = nullptr;
    QAction *actionViewCatPackFolder = nullptr;
    QAction *actionViewJavaFolder = nullptr;

    QWidget *centralWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QStatusBar *statusBar = nullptr;
    QToolBar *mainToolBar = nullptr;
    QToolBar *newsToolBar = nullptr;
    WideBar *instanceToolBar = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *viewMenu = nullptr;
    QMenu *foldersMenu = nullptr;
    QMenu *accountsMenu = nullptr;
    QMenu *helpMenu = nullptr;

    // Builds everything on the window, texts it, then connects the window's "on_<action>_triggered"
    // slots by name.
    void setupUi(QMainWindow *window);
    // Works on objects that must already exist, so it belongs after the building.
    void retranslateUi(QMainWindow *window);

private:
    void createActions(QMainWindow *window);
    void createBars(QMainWindow *window);
    // Takes no window, so it has just the members to work with: the actions and the menus must be
    // there before it runs.
    void fillMenus();
};
