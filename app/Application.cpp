#include "app/Application.h"

#include "app/DataFolder.h"
#include "app/GlobalSettings.h"
#include "app/TranslationsModel.h"
#include "core/BuildInfo.h"
#include "ui/DesktopShell.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "core/logs/LogModel.h"
#include "java/JavaInstallList.h"
#include "java/tools/GenericProfilerFactory.h"
#include "java/tools/JProfilerFactory.h"
#include "java/tools/JVisualVMFactory.h"
#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/auth/AuthFlow.h"
#include "net/HttpMetaCache.h"
#include "platform/ElevatedProcess.h"
#include "ui/icons/IconList.h"
#include "ui/themes/ThemeRegistry.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace {

// The download cache's base folders, relative to the data folder.
const std::pair<const char *, const char *> metaCacheBases[] = {
    {"asset_indexes", "assets/indexes"},
    {"libraries", "libraries"},
    {"fmllibs", "mods/minecraftforge/libs"},
    {"general", "cache"},
    {"ATLauncherPacks", "cache/ATLauncherPacks"},
    {"FTBPacks", "cache/FTBPacks"},
    {"TechnicPacks", "cache/TechnicPacks"},
    {"FlamePacks", "cache/FlamePacks"},
    {"FlameMods", "cache/FlameMods"},
    {"ModrinthPacks", "cache/ModrinthPacks"},
    {"ModrinthModpacks", "cache/ModrinthModpacks"},
    {"translations", "translations"},
    {"meta", "meta"},
    {"java", "cache/java"},
    {"feed", "cache/feed"},
};

QString proxyKindPrefix(QNetworkProxy::ProxyType type)
{
    switch (type) {
    case QNetworkProxy::DefaultProxy:
        return QStringLiteral("Default proxy: ");
    case QNetworkProxy::Socks5Proxy:
        return QStringLiteral("Socks5 proxy: ");
    case QNetworkProxy::HttpProxy:
        return QStringLiteral("HTTP proxy: ");
    case QNetworkProxy::HttpCachingProxy:
        return QStringLiteral("HTTP caching: ");
    case QNetworkProxy::FtpCachingProxy:
        return QStringLiteral("FTP caching: ");
    default:
        return QStringLiteral("DERP proxy: ");
    }
}

} // namespace

Application::Application(int &argc, char **argv, const QString &dataPath)
    : QApplication(argc, argv), m_startTime(QDateTime::currentDateTime())
{
    m_rootPath = QCoreApplication::applicationDirPath();
    if (const auto created = DataFolder::create(dataPath); !created) {
        qCritical().noquote() << created.error();
        return;
    }
    const auto entered = DataFolder::enter(dataPath);
    if (!entered) {
        qCritical().noquote() << entered.error();
        return;
    }
    m_dataPath = *entered;
    m_servicesHook.install(this);

    m_logModel = std::make_unique<LogModel>();
    createSettings();
    createNetwork();
    m_icons = std::make_unique<IconList>();
    m_themes = std::make_unique<ThemeRegistry>();
    createInstanceList();
    createAccounts();
    createMetaCache();
    m_translations = std::make_unique<TranslationsModel>();
    createProfilers();
    refreshCapabilities();
}

// The services go in reverse declaration order; AppServices is removed after the last of them.
Application::~Application() = default;

void Application::createSettings()
{
    m_settings = std::make_unique<INISettingsObject>(GlobalSettings::fileNames());
    GlobalSettings::registerAll(*m_settings, m_logModel.get());
    m_playTime = std::make_unique<INISettingsObject>(GlobalSettings::playTimeFileName());
    GlobalSettings::registerPlayTime(*m_playTime);
}

void Application::createInstanceList()
{
    const QString instanceDir = m_settings->value(QStringLiteral("InstanceDir")).toString();
    QStringList roots{instanceDir};
    const QStringList additional = m_settings->value(QStringLiteral("AdditionalInstanceDirs")).toStringList();
    for (const QString &root : additional) {
        if (!root.isEmpty() && !roots.contains(root))
            roots.append(root);
    }
    qDebug() << "Instance path              :" << instanceDir;
    if (FS::pathHasBang(QDir(instanceDir)))
        qWarning() << "Your instance path contains '!' and this is known to cause java problems!";

    // Game folders open as game instances; the list asks the factory for each one it loads.
    InstanceFactory::setGameCreator(
        [](SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings, const QString &rootDir) {
            return std::unique_ptr<BaseInstance>(
                std::make_unique<MinecraftInstance>(globalSettings, std::move(settings), rootDir));
        });
    m_instances = std::make_unique<InstanceList>(m_settings.get(), roots);
    for (const QString &id : {QStringLiteral("InstanceDir"), QStringLiteral("AdditionalInstanceDirs")}) {
        if (const auto setting = m_settings->findSetting(id))
            connect(setting.get(), &Setting::SettingChanged, m_instances.get(), &InstanceList::on_InstFolderChanged);
    }
    qInfo() << "Loading Instances...";
    m_instances->reloadInstances();
    qInfo() << "<> Instances loaded.";

    // Whatever an instance still holds back is written before the program ends.
    connect(this, &QCoreApplication::aboutToQuit, this, [this] {
        for (int row = 0; row < m_instances->rowCount(); ++row)
            m_instances->instanceAt(row)->saveNow();
    });
}

void Application::createNetwork()
{
    m_network = std::make_unique<QNetworkAccessManager>();
    applyProxySettings(m_settings->value(QStringLiteral("ProxyType")).toString(),
                       m_settings->value(QStringLiteral("ProxyAddr")).toString(),
                       quint16(m_settings->value(QStringLiteral("ProxyPort")).toUInt()),
                       m_settings->value(QStringLiteral("ProxyUser")).toString(),
                       m_settings->value(QStringLiteral("ProxyPass")).toString());
}

void Application::createAccounts()
{
    qInfo() << "Loading accounts...";
    // A browser sign-in opens the Microsoft page in the user's own browser.
    AuthFlow::setBrowserOpener([](const QUrl &url) { DesktopShell::openWebUrl(url); });
    m_accounts = std::make_unique<AccountList>();
    m_accounts->setStoragePath(FS::joinPaths(m_dataPath, QStringLiteral("accounts.json")));
    m_accounts->readAccountsFile();
    m_accounts->fillQueue();
    qInfo() << "<> Accounts loaded.";
}

void Application::createMetaCache()
{
    m_metacache = std::make_unique<HttpMetaCache>(QStringLiteral("metacache"));
    for (const auto &[base, folder] : metaCacheBases)
        m_metacache->registerBase(QString::fromLatin1(base),
                                  FS::joinPaths(m_dataPath, QString::fromLatin1(folder)));
    m_metacache->loadFile();
}

void Application::createProfilers()
{
    m_profilers[QStringLiteral("jprofiler")] = std::make_shared<JProfilerFactory>();
    m_profilers[QStringLiteral("jvisualvm")] = std::make_shared<JVisualVMFactory>();
    m_profilers[QStringLiteral("generic")] = std::make_shared<GenericProfilerFactory>();
    for (const auto &[name, factory] : m_profilers)
        factory->registerSettings(*m_settings);
}

SettingsObject *Application::globalSettings()
{
    return m_settings.get();
}

QNetworkAccessManager *Application::network()
{
    return m_network.get();
}

HttpMetaCache *Application::metacache()
{
    return m_metacache.get();
}

SavePathRegistry &Application::savePaths()
{
    return m_savePaths;
}

int Application::capabilities() const
{
    return m_capabilities;
}

void Application::refreshCapabilities()
{
    m_capabilities = 0;
    if (!msaClientId().isEmpty())
        m_capabilities |= SupportsMSA;
    if (!flameApiKey().isEmpty())
        m_capabilities |= SupportsFlame;
}

QString Application::userAgent() const
{
    return userAgentString();
}

QString Application::userAgentString() const
{
    QString agent = m_settings->value(QStringLiteral("UserAgentOverride")).toString();
    if (agent.isEmpty())
        return BuildInfo::current().userAgent;
    const QString version = BuildInfo::current().versionText();
    return agent.replace(QStringLiteral("$LAUNCHER_VER"), version, Qt::CaseSensitive);
}

QString Application::msaClientId() const
{
    const QString clientId = m_settings->value(QStringLiteral("MSAClientIDOverride")).toString();
    return clientId.isEmpty() ? BuildInfo::current().msaClientId : clientId;
}

QString Application::flameApiKey() const
{
    const QString key = m_settings->value(QStringLiteral("FlameKeyOverride")).toString();
    return key.isEmpty() ? BuildInfo::current().flameApiKey : key;
}

QString Application::modrinthApiToken() const
{
    return m_settings->value(QStringLiteral("ModrinthToken")).toString();
}

SettingsObject *Application::playTimeSettings()
{
    return m_playTime.get();
}

AccountList *Application::accounts()
{
    return m_accounts.get();
}

InstanceList *Application::instances()
{
    return m_instances.get();
}

IconList *Application::icons()
{
    return m_icons.get();
}

ThemeRegistry *Application::themeRegistry()
{
    return m_themes.get();
}

TranslationsModel *Application::translations()
{
    return m_translations.get();
}

const Application::ProfilerFactories &Application::profilers() const
{
    return m_profilers;
}

LogModel *Application::logModel()
{
    return m_logModel.get();
}

Meta::Index *Application::metaIndex()
{
    if (!m_metaIndex)
        m_metaIndex = std::make_unique<Meta::Index>();
    return m_metaIndex.get();
}

JavaInstallList *Application::javaInstallList()
{
    if (!m_javaList)
        m_javaList = std::make_unique<JavaInstallList>();
    return m_javaList.get();
}

QString Application::findJarFile(const QString &name) const
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString folders[] = {
        FS::joinPaths(m_rootPath, QStringLiteral("jars")),
        FS::joinPaths(programFolder, QStringLiteral("jars")),
        FS::joinPaths(programFolder, QStringLiteral("../jars")),
    };
    for (const QString &folder : folders) {
        const QString path = FS::joinPaths(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString Application::javaInstallDir() const
{
    return m_settings->value(QStringLiteral("JavaDir")).toString();
}

bool Application::updaterPresent() const
{
    if (!BuildInfo::current().updaterEnabled)
        return false;
    return QFileInfo(FS::joinPaths(m_rootPath, updaterProgramName())).isFile();
}

QString Application::updaterProgramName()
{
    return ElevatedProcess::programFileName(BuildInfo::current().executableName + QStringLiteral("_updater"));
}

void Application::applyProxySettings(const QString &type, const QString &address, quint16 port,
                                     const QString &user, const QString &password)
{
    if (type == QLatin1String("SOCKS5") || type == QLatin1String("HTTP")) {
        const auto kind = type == QLatin1String("SOCKS5") ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy;
        QNetworkProxy::setApplicationProxy(QNetworkProxy(kind, address, port, user, password));
    } else if (type == QLatin1String("None")) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else {
        // Any other type, such as the settings page's default choice, follows the system.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    qDebug() << "Detecting proxy settings...";
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    if (m_network)
        m_network->setProxy(proxy);

    // Host and port only: the user name and password stay out of the log.
    if (proxy.type() == QNetworkProxy::NoProxy)
        qDebug() << "Using no proxy is an option!";
    else
        qDebug().noquote() << proxyKindPrefix(proxy.type())
                                  + QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

bool Application::editJsonFile(const QString &path) const
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    const QString editor = m_settings->value(QStringLiteral("JsonEditor")).toString();
    if (editor.isEmpty())
        return DesktopShell::openLocalPath(QFileInfo(absolutePath));

    const QStringList arguments = {absolutePath};
    qDebug() << "Running" << editor << "with args" << arguments.join(QLatin1Char(' '));
    // The path is handed over as one argument, never through a shell.
    return QProcess::startDetached(editor, arguments, QString());
}

QIcon Application::launcherIcon() const
{
    return QIcon(QStringLiteral(":/") + BuildInfo::current().iconFileName);
}
