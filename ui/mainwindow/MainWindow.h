#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/resources/LocalResourceUtils.h"
#include "ui/mainwindow/LaunchMenu.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class AccountList;
class BaseInstance;
class HttpMetaCache;
class IconList;
class InstanceList;
class InstanceTask;
class InstanceProxyModel;
class InstanceView;
class KonamiCode;
class LabeledToolButton;
class MainWindowDashboardHost;
class MainWindowDialogs;
class MainWindowHost;
class MainWindowUi;
class NewsChecker;
class QFileInfo;
class QLabel;
class QNetworkAccessManager;
class QTimer;
class QToolButton;
class SettingsObject;
class Task;
class VeltraneDashboard;
class ThemeRegistry;
class VeltraneShellWidget;

// What the main window works with; none of it is owned. accounts, network and metacache may be
// null (no accounts shown, no news, no cache to clear).
struct MainWindowServices {
    SettingsObject *settings = nullptr;
    InstanceList *instances = nullptr;
    IconList *icons = nullptr;
    AccountList *accounts = nullptr;
    QNetworkAccessManager *network = nullptr;
    HttpMetaCache *metacache = nullptr;
    MainWindowHost *host = nullptr;
    MainWindowDialogs *dialogs = nullptr;
    // Empty: no news is fetched.
    QString newsFeedUrl;
    // The CurseForge web service links are looked up at; empty: its public address.
    QString flameApiBaseUrl;
    // What a local file is; null: every file counts as unidentified and is offered as a pack.
    std::function<LocalResourceType(const QFileInfo &file)> classifyFile;

    // Menus, status and folders. themes may be null (no theme menu entries, no theme folders
    // opened); playTime may be null (the total play time stays at its first text).
    ThemeRegistry *themes = nullptr;
    SettingsObject *playTime = nullptr;
    // Starts the launches of the launch menu; empty: its entries do nothing.
    LaunchMenu::Launcher launch;
};

// The launcher's one top-level window: frameless, filled by the dashboard, which hosts the
// instance grid. The classic menus, tool bars and status bar are built but kept hidden; their
// actions remain the window's commands.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const MainWindowServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Imports or installs what the files and links name, one after the other.
    void openUrlOrFile(const QList<QUrl> &urls);
    // A sign-in flow waits for the redirect that carries this state; one redirect is passed on.
    void expectOAuthReply(const QString &state) { m_expectedOAuthState = state; }
    // Runs the task (not owned) under a progress dialog and reports its failure or warnings.
    void executeTaskWithDialog(QWidget *parent, Task *task);
    // The new-instance flow, offered an address or archive and a platform's pack ids.
    void openNewInstanceDialog(const QString &address = {}, const QMap<QString, QString> &extra = {},
                               const QString &group = {});
    // Warns about install locations known to cause trouble: a "!" in the path, an archive
    // that was not extracted, a temporary folder. Changes nothing.
    void checkInstallLocation();
    void setInstanceActionsEnabled(bool enabled);
    bool isUpdateActionEnabled() const { return m_updateActionEnabled; }
    BaseInstance *selectedInstance() const;

    // The dashboard's product commands, made by its presenter.
    void playSelectedInstance();
    bool createFirstManagedProfile();
    void repairVeltraneClient();
    void showInstancePageInShell(int page, const QString &title, const QString &description, const QString &pageId);
    void showAccountsPageInShell();
    void showSettingsPageInShell();
    void onModulePreferenceChanged(const QString &moduleId, bool enabled);
    void refreshDashboard();
    void refreshSelectors();
    void refreshLogPreview();

    QMenu *createPopupMenu() override;

    // Menus, status and checks.

    // The grid's context menu for a point in view coordinates: the selected instance's commands
    // over an instance, the group's otherwise. The caller owns it; the entries made for it are
    // its children.
    QMenu *createInstanceContextMenu(const QPoint &pos);
    // Signs a Microsoft account in and makes it the default.
    void addMicrosoftAccount(QWidget *parent);
    void addOfflineAccount(QWidget *parent);
    void applyCatSettings();
    void updatePlayTimeLabel();

signals:
    void isClosing();
    // The query items of the sign-in redirect that was waited for.
    void oauthReplyReceived(const QVariantMap &reply);

public slots:
    void setUpdateActionEnabled(bool enabled);
    // The global settings were applied: tool bars, launch button and theme menu follow them.
    void globalSettingsClosed();
    // A cat pack was picked in the settings: the cat is drawn again.
    void onCatChanged(int index);

private slots:
    void onCatToggled(bool enabled);
    void on_actionAbout_triggered();
    void on_actionAddInstance_triggered();
    void on_actionREDDIT_triggered();
    void on_actionMATRIX_triggered();
    void on_actionDISCORD_triggered();
    void on_actionCopyInstance_triggered();
    void on_actionChangeInstGroup_triggered();
    void on_actionChangeInstIcon_triggered();
    void on_actionViewLauncherRootFolder_triggered();
    void on_actionViewInstanceFolder_triggered();
    void on_actionViewCentralModsFolder_triggered();
    void on_actionViewIconThemeFolder_triggered();
    void on_actionViewWidgetThemeFolder_triggered();
    void on_actionViewCatPackFolder_triggered();
    void on_actionViewIconsFolder_triggered();
    void on_actionViewLogsFolder_triggered();
    void on_actionViewJavaFolder_triggered();
    void on_actionViewSkinsFolder_triggered();
    void on_actionViewSelectedInstFolder_triggered();
    void refreshInstances();
    void checkForUpdates();
    void on_actionSettings_triggered();
    void on_actionManageSkins_triggered();
    void on_actionManageAccounts_triggered();
    void on_actionReportBug_triggered();
    void on_actionClearMetadata_triggered();
    void on_actionOpenWiki_triggered();
    void on_actionMoreNews_triggered();
    void newsButtonClicked();
    void on_actionLaunchInstance_triggered();
    void on_actionKillInstance_triggered();
    void on_actionDeleteInstance_triggered();
    void deleteGroup(const QString &group);
    void renameGroup(const QString &group);
    void undoTrashInstance();
    void on_actionExportInstance_triggered();
    void on_actionExportInstanceZip_triggered();
    void on_actionExportInstanceMrPack_triggered();
    void on_actionExportInstanceFlamePack_triggered();
    void on_actionRenameInstance_triggered();
    void on_actionEditInstance_triggered();
    void on_actionCreateInstanceShortcut_triggered();
    void iconUpdated(const QString &key);
    void showInstanceContextMenu(const QPoint &pos);
    void updateMainToolBar();
    void updateLaunchButton();
    void updateThemeMenu();
    void instanceActivated(const QModelIndex &index);
    void instanceChanged(const QModelIndex &current, const QModelIndex &previous);
    void instanceSelectRequest(const QString &id);
    // Rows came into the list, as it fills in after the window showed.
    void instancesArrived();
    void instanceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void selectionBad();
    void startTask(Task *task);
    void defaultAccountChanged();
    void changeActiveAccount();
    void repopulateAccountsMenu();
    void updateNewsLabel();
    void konamiTriggered();
    void setStatusBarVisibility(bool visible);
    void lockToolbars(bool locked);
    void keyReleaseEvent(QKeyEvent *event) override;
    void refreshCurrentInstance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's steps, in the order they run.
    void setupFrame();
    void setupToolBars();
    void setupActionsFromBuild();
    void setupShortcuts();
    void setupNews();
    void setupInstanceView();
    void setupSettingsToggles();
    void setupServiceConnections();
    void setupAccounts();
    void setupDashboard();
    void setupShellRequests();

    void retranslateUi();
    bool handleFrameMouse(QEvent *event);
    void renameSelectedInstance(const QString &oldName, const QString &newName);
    void setCurrentInstanceIcon(const QString &key);
    BaseInstance *instanceAt(const QModelIndex &index) const;
    void launchInstance(BaseInstance *instance);
    void runStaged(const shared_qobject_ptr<InstanceTask> &task);

    // Link and file import, one address at a time.
    struct ImportItem;
    void importAddress(const QUrl &address);
    void importModrinthLink(ImportItem &item, const QUrl &address);
    void importCurseForgeLink(ImportItem &item, const QUrl &address);
    void importImportLink(ImportItem &item, const QUrl &address);
    void passOAuthRedirect(const QUrl &address);
    void importDownload(ImportItem &item);
    void importLocalFile(ImportItem &item);
    void showImportError(const QString &text);
    // Opens the folder in the desktop shell; create: made first when missing.
    void openFolder(const QString &path, bool create);
    void openBuildUrl(const QString &url);
    bool readBoolSetting(const QString &id, bool defaultValue) const;

    std::unique_ptr<MainWindowUi> ui;
    MainWindowServices m_services;
    VeltraneShellWidget *shell = nullptr;
    InstanceView *view = nullptr;
    InstanceProxyModel *proxymodel = nullptr;
    QToolButton *newsLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QLabel *playTimeLabel = nullptr;
    LabeledToolButton *changeIconButton = nullptr;
    LabeledToolButton *renameButton = nullptr;
    QToolButton *helpMenuButton = nullptr; // not owned: the main tool bar's button
    KonamiCode *secretEventFilter = nullptr;
    NewsChecker *newsChecker = nullptr; // owned; released with deleteLater
    QTimer *m_logRefreshTimer = nullptr;
    QPointer<BaseInstance> m_selectedInstance; // not owned: the instance list owns it
    QString currentInstIconKey;
    QString m_expectedOAuthState;
    bool m_updateActionEnabled = false;
    Qt::Edges m_frameCursorEdges;
    bool m_frameFilterInstalled = false;

    // The dashboard's presenter and what it asks of this window.
    friend class MainWindowDashboardHost;
    std::unique_ptr<MainWindowDashboardHost> m_dashboardHost;
    VeltraneDashboard *m_dashboard = nullptr; // child
};
