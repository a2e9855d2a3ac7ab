#pragma once

#include "app/startup/CommandLineOptions.h"
#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchControllerInterface.h"
#include "minecraft/launch/LaunchMode.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/pages/global/SettingsPagesHost.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class AccountList;
class BaseInstance;
class BaseProfilerFactory;
class DesktopLaunchWindows;
class ExternalUpdater;
class GenericPageProvider;
class HttpMetaCache;
class INISettingsObject;
class IconList;
class InstanceList;
class InstanceWindow;
class JavaInstallList;
class LocalPeer;
class LogModel;
class MainWindow;
class MainWindowDialogs;
class QFile;
class QNetworkAccessManager;
class ThemeRegistry;
class TranslationsModel;
class ViewLogWindow;
class WidgetInstancePrompter;
class PlatformPackHandOver;
namespace Meta {
class Index;
}

// The one application object. Its constructor runs the whole start-up: command line, data
// folder, single instance, log, data migration, settings, the long-lived services, update
// markers and the start-up action. For the rest of the run it owns the services and answers
// the small service questions of the rest of the program (identities towards web services,
// where the Java-side archives are, the proxy, the files being saved); it launches and kills
// instances, opens the windows and decides when the program ends. Lower folders reach it only
// through AppServices, which it installs while it lives.
class Application : public QApplication, public AppServices, public MainWindowHost, public SettingsPagesHost {
    Q_OBJECT

public:

    // What start-up left; main() turns it into the exit code.
    enum Status : quint8 {
        Starting = 0,  // start-up stopped at an update marker: the event loop ends at once with 1
        Failed = 1,    // exit code 1, no event loop
        Succeeded = 2, // another process took the command: exit code 0, no event loop
        Ready = 3,     // the event loop runs
    };

    Application(int &argc, char **argv);
    ~Application() override;

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    Status status() const { return m_status; }

    // The program's names and version, and when it quits. Needs no application object, so the
    // command line can be answered before one is made.
    static void setIdentity();

    // AppServices
    SettingsObject *globalSettings() override;
    QNetworkAccessManager *network() override;
    HttpMetaCache *metacache() override;
    SavePathRegistry &savePaths() override;
    SettingsObject *playTimeSettings() override;
    int capabilities() const override;
    QString userAgent() const override;
    QString flameApiKey() const override;
    QString modrinthApiToken() const override;
    // "MSAClientIDOverride", or the built-in client id when the override is empty.
    QString msaClientId() const override;

    // Recomputes the capability flags from the current identities.
    void refreshCapabilities();

    // "UserAgentOverride" with every "$LAUNCHER_VER" replaced by the version, or the built-in one.
    QString userAgentString() const;

    AccountList *accounts() override;
    InstanceList *instances();
    IconList *icons();
    ThemeRegistry *themeRegistry() override;
    TranslationsModel *translations();
    const ProfilerFactories &profilers() const override;
    LogModel *logModel();
    // Made on the first call.
    JavaInstallList *javaInstallList() override;
    // The component metadata index, made empty on the first call and kept for the whole run.
    Meta::Index *metaIndex() override;
    // Null unless the updater program is present.
    ExternalUpdater *updater() const;

    // The first of rootPath/jars, the program's jars and the jars beside the program's folder
    // that holds the file; empty when none does.
    QString findJarFile(const QString &name) const override;
    // "JavaDir" as stored: relative paths resolve against the data folder.
    QString javaInstallDir() const override;
    bool updaterPresent() const override;
    static QString updaterProgramName();

    // "SOCKS5", "HTTP" and "None" set the application proxy; any other type keeps the system's
    // configuration. The network access manager then takes the application proxy.
    void applyProxySettings(const QString &type, const QString &address, quint16 port, const QString &user,
                            const QString &password) override;
    // SettingsPagesHost
    std::optional<LanguageSelectionWidget::Translations> languageTranslations() override;
    std::optional<UpdaterPreferences> updaterPreferences() const override;
    void setUpdaterAutoCheck(bool check) override;
    void setUpdaterCheckInterval(double seconds) override;
    void announceCatChanged(int index) override { emit currentCatChanged(index); }
    // Opens the file in "JsonEditor", or with the desktop's handler when none is set.
    bool editJsonFile(const QString &path) const override;
    QIcon instanceIcon(const QString &iconKey) const override;
    QIcon launcherIcon() const override;

    // The folder that holds the program.
    const QString &rootPath() const { return m_rootPath; }
    // The absolute data folder, also the working folder.
    const QString &dataFolderPath() const { return m_dataPath; }
    bool isPortableSetup() const { return m_portableSetup; }
    const CommandLineOptions &options() const { return m_options; }
    // The single-instance identifier of this data folder and version.
    QString instanceIdentifier() const { return m_identifier; }

    // Starts a launch of the instance, or, when it runs already, shows its log. False while an
    // update runs, when an open window of the instance keeps changes it cannot apply, and for an
    // instance that can neither launch nor be edited.
    bool launch(BaseInstance *instance, LaunchMode mode = LaunchMode::Normal, MinecraftTarget::Ptr target = {},
                MinecraftAccount::Ptr account = {}, const QString &offlineName = {});
    // Aborts the instance's launch; false when it does not run.
    bool kill(BaseInstance *instance);

    MainWindow *openMainWindow();
    void quitApplication() override { quitLater(0); }
    void reportFailedSave(const QString &message) override;
    void warnUser(const QString &title, const QString &message) override;
    // The icon list's icon of the key, as a size-by-size PNG image.
    bool saveIconImage(const QString &iconKey, int size, const QString &path) const override;
    // Null without an instance. pageId, when given, is the page to show.
    InstanceWindow *openInstanceWindow(BaseInstance *instance, const QString &pageId = {});
    ViewLogWindow *openLogWindow();
    void openGlobalSettingsDialog(QWidget *parent, const QString &pageId = {});

    MainWindow *mainWindow() const;
    ViewLogWindow *logWindow() const;
    int openWindowCount() const { return m_openWindows; }
    int runningInstanceCount() const override { return m_runningInstances; }

    // What the main window asks of the application.
    bool launchInstance(BaseInstance *instance) override { return launch(instance); }
    bool killInstance(BaseInstance *instance) override { return kill(instance); }
    void showInstanceWindow(BaseInstance *instance, const QString &pageId) override;
    void showLauncherLogWindow() override;
    void showGlobalSettings(QWidget *parent, const QString &pageId) override;
    bool microsoftLoginAvailable() const override { return capabilities() & SupportsMSA; }
    bool startUpdateCheck() override;
    void showNotice(QWidget *parent, const QString &text, const QString &informativeText) override;

signals:
    void updateAllowedChanged(bool status);
    void globalSettingsAboutToOpen();
    void globalSettingsApplied();
    // A cat pack was picked on the appearance page: the index of its entry.
    void currentCatChanged(int index);

public slots:
    // Closes the window that has the focus, if any.
    void closeCurrentWindow() override;
    // A message from a second process started on this data folder.
    void messageReceived(const QByteArray &message);

protected:
    bool event(QEvent *event) override;

private:
    struct InstanceRecord {
        QPointer<InstanceWindow> window;
        LaunchControllerInterface::Ptr controller;
    };

    // Start-up steps, in the order the constructor runs them
    bool parseCommandLine();
    bool enterDataFolder();
    bool handOverToRunningProcess();
    bool openLog();
    void offerDataMigrations();
    void writeLiveCheckFile();
    void createSettings();
    void createSettingsPages();
    void createNetwork();
    void createIcons();
    void createInstanceList();
    void createAccounts();
    void installLaunchController();
    void createMetaCache();
    void createTranslations();
    void createProfilers();
    bool handleUpdateMarkers();
    void runStartupAction();
    // Handles the messages that arrived before the start-up was done, in their order.
    void deliverHeldMessages();
    // Runs the action now, or once the instance list's background load has ended.
    void whenInstancesLoaded(const std::function<void()> &action);

    void reportFatalError(const QString &title, const QString &text);
    // Ends the event loop with the code as soon as it runs (at once when it runs already).
    void quitLater(int exitCode);

    void handleLaunchMessage(const QHash<QString, QString> &args);
    void controllerFinished(const QString &instanceId, LaunchControllerInterface *controller);
    void on_windowClose(QWidget *window);
    void countOpenedWindow(QWidget *window);

    // Removes the installed services when destroyed.
    class ServicesHook {
    public:
        ServicesHook() = default;
        ServicesHook(const ServicesHook &) = delete;
        ServicesHook &operator=(const ServicesHook &) = delete;
        ~ServicesHook()
        {
            if (m_installed)
                AppServices::install(nullptr);
        }
        void install(AppServices *services)
        {
            AppServices::install(services);
            m_installed = true;
        }

    private:
        bool m_installed = false;
    };

    // Declaration order is teardown order, reversed: the services go first, and services that
    // save while they are destroyed still reach the save-path registry through AppServices.
    SavePathRegistry m_savePaths;
    ServicesHook m_servicesHook;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ExternalUpdater> m_updater;
    std::unique_ptr<AccountList> m_accounts;
    std::unique_ptr<HttpMetaCache> m_metacache;
    std::unique_ptr<Meta::Index> m_metaIndex;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<INISettingsObject> m_playTime;
    std::unique_ptr<InstanceList> m_instances;
    std::unique_ptr<IconList> m_icons;
    std::unique_ptr<JavaInstallList> m_javaList;
    std::unique_ptr<TranslationsModel> m_translations;
    std::unique_ptr<GenericPageProvider> m_settingsPages;
    std::unique_ptr<ThemeRegistry> m_themes;
    std::unique_ptr<MainWindowDialogs> m_mainWindowDialogs;
    std::unique_ptr<WidgetInstancePrompter> m_instancePrompter;
    std::unique_ptr<PlatformPackHandOver> m_packHandOver;
    std::unique_ptr<DesktopLaunchWindows> m_launchWindows;
    ProfilerFactories m_profilers;

    QString m_rootPath;
    QString m_dataPath;
    int m_capabilities = 0;

    Status m_status = Starting;
    bool m_portableSetup = false;
    QString m_dataFolderSource;
    QString m_workingFolderAtStart;
    QString m_identifier;
    std::map<QString, InstanceRecord> m_instanceRecords;
    int m_openWindows = 0;
    int m_runningInstances = 0;
    bool m_updateRunning = false;
    bool m_launchFactoryInstalled = false;
    QPointer<MainWindow> m_mainWindow;
    QPointer<ViewLogWindow> m_logWindow;
    QPointer<LocalPeer> m_peer; // child
    QList<QByteArray> m_heldMessages;

    CommandLineOptions m_options;
    std::unique_ptr<QFile> m_logFile;
    std::unique_ptr<LogModel> m_logModel;
};
