#pragma once

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"

#include <QHash>

#include <functional>

inline LoginServices nowhereLoginServices()
{
    LoginServices login = BuildInfo::current().loginServices;
    for (QString *base : {&login.msaAuthorityBase, &login.xboxUserAuthBase, &login.xboxXstsBase,
                          &login.minecraftServicesBase, &login.sessionServerBase, &login.textureHttpBase})
        *base = QStringLiteral("http://127.0.0.1:9");
    login.textureHttpsBase = QStringLiteral("https://127.0.0.1:9");
    return login;
}

// Application services for a test: every member is the test's to set. Installed while it
// lives, removed when it goes.
class TestServices : public AppServices {
public:
    TestServices() { AppServices::install(this); }
    ~TestServices() override { AppServices::install(nullptr); }

    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    SettingsObject *globalSettings() override { return settings; }
    QNetworkAccessManager *network() override { return networkManager; }
    HttpMetaCache *metacache() override { return cache; }
    SavePathRegistry &savePaths() override { return registry; }
    SettingsObject *playTimeSettings() override { return playTime; }
    Meta::Index *metaIndex() override { return index; }
    QString findJarFile(const QString &name) const override { return jarFiles.value(name); }
    QString javaInstallDir() const override { return javaDir; }
    JavaInstallList *javaInstallList() override { return javaList; }
    AccountList *accounts() override { return accountList; }
    const ProfilerFactories &profilers() const override { return profilerFactories; }
    int capabilities() const override { return capabilityFlags; }
    QString userAgent() const override { return agent; }
    QString flameApiKey() const override { return flameKey; }
    QString modrinthApiToken() const override { return modrinthToken; }
    LoginServices loginServices() const override { return login; }
    PlatformServices platformServices() const override { return platforms; }
    QString msaClientId() const override { return msaClient; }
    bool saveIconImage(const QString &key, int size, const QString &path) const override
    {
        return iconSaver ? iconSaver(key, size, path) : false;
    }
    void quitApplication() override { ++quitRequests; }
    void warnUser(const QString &title, const QString &message) override { userWarnings.append(title + ": " + message); }

    SettingsObject *settings = nullptr;           // not owned
    SettingsObject *playTime = nullptr;           // not owned
    QNetworkAccessManager *networkManager = nullptr; // not owned
    HttpMetaCache *cache = nullptr;               // not owned
    JavaInstallList *javaList = nullptr;          // not owned
    Meta::Index *index = nullptr;                 // not owned
    AccountList *accountList = nullptr;           // not owned
    ProfilerFactories profilerFactories;
    SavePathRegistry registry;
    QHash<QString, QString> jarFiles; // name → path
    QString javaDir;
    int capabilityFlags = 0;
    QString agent = QStringLiteral("VeltraneClient/test");
    QString flameKey;
    QString modrinthToken;
    // Point its bases at a TestHttpServer. Until then every base is a closed port of this
    // machine, so a test that sets none never reaches an outside host, not even by name.
    LoginServices login = nowhereLoginServices();
    // The build's addresses, which the header tests route to their own server; the platform
    // fakes point them at loopback servers (PlatformFakes::install).
    PlatformServices platforms = BuildInfo::current().platformServices();
    QString msaClient = QStringLiteral("test-client-id");
    std::function<bool(const QString &key, int size, const QString &path)> iconSaver; // empty: no icons
    int quitRequests = 0;
    QStringList userWarnings; // what the user was told without being asked
};
