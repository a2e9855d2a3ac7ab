#pragma once

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QString>

#include <map>
#include <memory>

class AccountList;
class BaseProfilerFactory;
class HttpMetaCache;
class INISettingsObject;
class IconList;
class InstanceList;
class JavaInstallList;
class LogModel;
class QNetworkAccessManager;
class ThemeRegistry;
class TranslationsModel;
namespace Meta {
class Index;
}

// The one application object: owns the long-lived services for the whole run and answers the
// small service questions of the rest of the program (identities towards web services, where
// the Java-side archives are, the proxy, the files being saved). Lower folders reach it only
// through AppServices, which it installs while it lives.
class Application : public QApplication, public AppServices {
    Q_OBJECT

public:
    using ProfilerFactories = std::map<QString, std::shared_ptr<BaseProfilerFactory>>;

    // Makes dataPath (created when missing) the working folder and creates the services in it.
    // When the folder cannot be entered nothing is created and the reason is logged.
    Application(int &argc, char **argv, const QString &dataPath);
    ~Application() override;

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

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

    // Recomputes the capability flags from the current identities.
    void refreshCapabilities();

    // "UserAgentOverride" with every "$LAUNCHER_VER" replaced by the version, or the built-in one.
    QString userAgentString() const;
    // "MSAClientIDOverride", or the built-in client id when the override is empty.
    QString msaClientId() const;

    AccountList *accounts();
    InstanceList *instances();
    IconList *icons();
    ThemeRegistry *themeRegistry();
    TranslationsModel *translations();
    const ProfilerFactories &profilers() const;
    LogModel *logModel();
    // Made on the first call.
    JavaInstallList *javaInstallList();
    // The component metadata index, made empty on the first call and kept for the whole run.
    Meta::Index *metaIndex() override;

    // The first of rootPath/jars, the program's jars and the jars beside the program's folder
    // that holds the file; empty when none does.
    QString findJarFile(const QString &name) const override;
    // "JavaDir" as stored: relative paths resolve against the data folder.
    QString javaInstallDir() const override;
    bool updaterPresent() const;
    static QString updaterProgramName();

    // "SOCKS5", "HTTP" and "None" set the application proxy; any other type keeps the system's
    // configuration. The network access manager then takes the application proxy.
    void applyProxySettings(const QString &type, const QString &address, quint16 port, const QString &user,
                            const QString &password);
    // Opens the file in "JsonEditor", or with the desktop's handler when none is set.
    bool editJsonFile(const QString &path) const;
    QIcon launcherIcon() const;

    // The folder that holds the program.
    const QString &rootPath() const { return m_rootPath; }
    // The absolute data folder, also the working folder.
    const QString &dataFolderPath() const { return m_dataPath; }
    const QDateTime &startTime() const { return m_startTime; }

private:
    void createSettings();
    void createNetwork();
    void createInstanceList();
    void createAccounts();
    void createMetaCache();
    void createProfilers();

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
    QDateTime m_startTime;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AccountList> m_accounts;
    std::unique_ptr<HttpMetaCache> m_metacache;
    std::unique_ptr<Meta::Index> m_metaIndex;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<INISettingsObject> m_playTime;
    std::unique_ptr<InstanceList> m_instances;
    std::unique_ptr<IconList> m_icons;
    std::unique_ptr<JavaInstallList> m_javaList;
    std::unique_ptr<TranslationsModel> m_translations;
    std::unique_ptr<ThemeRegistry> m_themes;
    ProfilerFactories m_profilers;

    QString m_rootPath;
    QString m_dataPath;
    int m_capabilities = 0;

    std::unique_ptr<LogModel> m_logModel;
};
