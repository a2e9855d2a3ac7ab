// The services the application object lends the rest of the program.

#include "app/Application.h"

#include "app/startup/Prompter.h"
#include "app/updater/TarvoExternalUpdater.h"
#include "app/translations/TranslationsModel.h"
#include "ui/DesktopShell.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "java/JavaInstallList.h"
#include "meta/Index.h"
#include "platform/ElevatedProcess.h"
#include "ui/icons/IconList.h"

#include <QDebug>
#include <QNetworkProxyFactory>

namespace {

// Gives the start of the log line that applyProxySettings() writes before host and port. The
// caller handles NoProxy itself, so the default branch is left for kinds not listed here.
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

// The pointer is borrowed, as with the other plain getters here: the application keeps the object,
// and callers must not delete it.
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

// Rebuilds the flags from zero, so a flag goes away when its key does. capabilities() returns the
// stored value only, so this must run again after an override setting changes.
void Application::refreshCapabilities()
{
    m_capabilities = 0;
    // The getter already falls back to the built-in id, so either source is enough to set the
    // flag.
    if (!msaClientId().isEmpty())
        m_capabilities |= SupportsMSA;
    if (!flameApiKey().isEmpty())
        m_capabilities |= SupportsFlame;
}

QString Application::userAgent() const
{
    return userAgentString();
}

// A non-empty override replaces the whole agent text, not just a part of it.
QString Application::userAgentString() const
{
    QString agent = m_settings->value(QStringLiteral("UserAgentOverride")).toString();
    if (agent.isEmpty())
        return BuildInfo::current().userAgent;
    const QString version = BuildInfo::current().versionText();
    // The replacement works on the local copy, not on the setting. An override
    // "Test/$LAUNCHER_VER" with version text 1.2 gives "Test/1.2"; an override without the
    // placeholder is returned as it is.
    return agent.replace(QStringLiteral("$LAUNCHER_VER"), version, Qt::CaseSensitive);
}

// The setting wins over the built-in value; clearing it brings the built-in one back at the next
// call.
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

// Has no built-in value to fall back on, so callers must expect an empty token.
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

// Writes PNG data whatever extension the path has. False covers a missing icon list, a null icon
// and a failed write alike.
bool Application::saveIconImage(const QString &iconKey, int size, const QString &path) const
{
    if (!m_icons)
        return false;
    const QIcon icon = m_icons->iconFor(iconKey);
    return !icon.isNull() && icon.pixmap(size, size, QIcon::Normal, QIcon::Off).save(path, "PNG");
}

void Application::reportFailedSave(const QString &message)
{
    warnUser(tr("Settings not saved"), message);
}

// Returns before the box is shown. Title and text are captured as copies, because the caller's
// strings may be gone when the queued call runs.
void Application::warnUser(const QString &title, const QString &message)
{
    // Called from workers too; the box is shown by the interface thread, and left open.
    QMetaObject::invokeMethod(
        this,
        [title, message] {
            PromptRequest request;
            request.kind = PromptRequest::Kind::Warning;
            request.title = title;
            request.text = message;
            request.blocking = false;
            Prompter::ask(request);
        },
        Qt::QueuedConnection);
}

// Gives an empty icon while there is no icon list, so callers need no check of their own.
QIcon Application::instanceIcon(const QString &iconKey) const
{
    return m_icons ? m_icons->iconFor(iconKey) : QIcon();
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

// Null until runStartupAction() has made the updater, and for the whole run if that step was
// skipped or no updater is present.
ExternalUpdater *Application::updater() const
{
    return m_updater.get();
}

const Application::ProfilerFactories &Application::profilers() const
{
    return m_profilers;
}

LogModel *Application::logModel()
{
    return m_logModel.get();
}

// Made on the first call and then kept, so a run that never asks for it does not build it; later
// calls get the same object.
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

// Looks through the folders in order and takes the first hit, so a jar under the root path hides
// one of the same name beside the program. The result is empty when no folder has it.
QString Application::findJarFile(const QString &name) const
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The last entry serves a program in a subfolder: from "app/bin" it leads to "app/jars".
    const QString folders[] = {
        FS::joinPaths(m_rootPath, QStringLiteral("jars")),
        FS::joinPaths(programFolder, QStringLiteral("jars")),
        FS::joinPaths(programFolder, QStringLiteral("../jars")),
    };
    for (const QString &folder : folders) {
        const QString path = FS::joinPaths(folder, name);
        // isFile() passes over a folder that happens to bear the jar's name.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString Application::javaInstallDir() const
{
    return m_settings->value(QStringLiteral("JavaDir")).toString();
}

// Looks at the disk on each call, but only in builds with the updater switched on. The program
// must lie directly in the root path.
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

// Sets the proxy for the whole process first and then hands it to the network manager. The type is
// compared by exact text, so "http" in small letters would follow the system, as any unknown type
// does.
void Application::applyProxySettings(const QString &type, const QString &address, quint16 port,
                                     const QString &user, const QString &password)
{
    if (type == QLatin1String("SOCKS5") || type == QLatin1String("HTTP")) {
        const auto kind = type == QLatin1String("SOCKS5") ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy;
        QNetworkProxy::setApplicationProxy(QNetworkProxy(kind, address, port, user, password));
    } else if (type == QLatin1String("None")) {
        // NoProxy is set explicitly, so that a proxy applied earlier does not stay in force.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else {
        // Any other type, such as the settings page's default choice, follows the system.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    qDebug() << "Detecting proxy settings...";
    // Read back rather than kept from the branches above, so all three share the steps below.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    // Without a network manager only the process-wide setting changes.
    if (m_network)
        m_network->setProxy(proxy);

    // Host and port only: the user name and password stay out of the log.
    if (proxy.type() == QNetworkProxy::NoProxy)
        qDebug() << "Using no proxy is an option!";
    else
        qDebug().noquote() << proxyKindPrefix(proxy.type())
                                  + QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

// The callbacks hold the plain model pointer, so the returned value must not be used after
// m_translations is gone. No model gives no value, which tells the caller that languages cannot be
// offered.
std::optional<LanguageSelectionWidget::Translations> Application::languageTranslations()
{
    TranslationsModel *model = m_translations.get();
    if (!model)
        return std::nullopt;
    LanguageSelectionWidget::Translations translations;
    translations.model = model;
    translations.applyLanguage = [model](const QString &key) { return model->applyLanguage(key); };
    translations.refreshLanguage = [model](const QString &key) { model->refreshLanguage(key); };
    translations.currentLanguageIndex = [model] { return model->currentLanguageIndex(); };
    translations.selectedLanguage = [model] { return model->selectedLanguage(); };
    return translations;
}

// A copy of the two values as they are now: later calls of the setters below do not change it.
std::optional<SettingsPagesHost::UpdaterPreferences> Application::updaterPreferences() const
{
    if (!m_updater)
        return std::nullopt;
    return UpdaterPreferences{m_updater->automaticallyChecksForUpdates(), m_updater->updateCheckInterval()};
}

// Without an updater the choice is dropped silently and not kept for later; the interval setter
// does the same.
void Application::setUpdaterAutoCheck(bool check)
{
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(check);
}

void Application::setUpdaterCheckInterval(double seconds)
{
    if (m_updater)
        m_updater->setUpdateCheckInterval(seconds);
}

// True says that the editor was started, not that the file was changed or even opened.
bool Application::editJsonFile(const QString &path) const
{
    // Made absolute so that the path does not depend on the working directory of the program that
    // receives it.
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // The whole setting is taken as the program to run and is not split: "editor -w" would be
    // looked up as one name. An empty setting leaves the choice to the desktop.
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
