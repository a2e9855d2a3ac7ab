#pragma once

#include "core/BuildInfo.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>

class AccountList;
class BaseProfilerFactory;
class QNetworkAccessManager;
class HttpMetaCache;
class JavaInstallList;
class SavePathRegistry;
class SettingsObject;
namespace Meta {
class Index;
}

// The long-lived services of the running application, as lower folders see them. The
// application object implements this and installs itself at start-up; a test installs its
// own. Lower code never includes app/.
class AppServices {
public:
    virtual ~AppServices() = default;

    virtual SettingsObject *globalSettings() = 0;
    virtual QNetworkAccessManager *network() = 0;
    virtual HttpMetaCache *metacache() = 0;
    virtual SavePathRegistry &savePaths() = 0;
    // The play-time file ("playtime.cfg") with the total over all instances; null where there is
    // none, such as in tools that read instances without an application.
    virtual SettingsObject *playTimeSettings() { return nullptr; }
    // The component metadata index of this run; null where there is none (tools without an
    // application, tests that need none).
    virtual Meta::Index *metaIndex() { return nullptr; }

    // The first "jars" folder (the data folder's, the program's, the one beside the program's
    // folder) that holds the named file; empty when none does.
    virtual QString findJarFile(const QString &name) const = 0;
    // "JavaDir" as stored: relative paths resolve against the data folder.
    virtual QString javaInstallDir() const = 0;
    // The Java installations detected on this machine, made on first use; null where there are
    // none, such as in tools without an application.
    virtual JavaInstallList *javaInstallList() { return nullptr; }
    // The accounts of this run; null where there are none (tools, tests that need none).
    virtual AccountList *accounts() { return nullptr; }
    // The profiler tools by key ("generic", "jprofiler", "jvisualvm"), in key order; empty where
    // there are none.
    using ProfilerFactories = std::map<QString, std::shared_ptr<BaseProfilerFactory>>;
    virtual const ProfilerFactories &profilers() const;
    // Writes the instance icon of the key as a size-by-size PNG image to the path; false when it
    // could not be written. Nothing is written where there are no icons.
    virtual bool saveIconImage(const QString &iconKey, int size, const QString &path) const;
    // Ends the program once the event loop gets to it; nothing where there is no application.
    virtual void quitApplication() {}
    // Tells the user, without waiting for an answer, that a change could not be kept because
    // the file holding it could not be saved; callable from any thread. Nothing where there is
    // no application (the log has it).
    virtual void reportFailedSave(const QString &message) { Q_UNUSED(message) }
    // Tells the user something found on disk that needs no answer (work set aside at start-up),
    // without waiting; callable from any thread. Nothing where there is no application.
    virtual void warnUser(const QString &title, const QString &message) { Q_UNUSED(title) Q_UNUSED(message) }

    // Flags set once at start-up from the build information and the settings.
    enum Capability {
        SupportsMSA = 1,   // a Microsoft login client id is built in
        SupportsFlame = 2, // a mod-platform API key is set
    };
    virtual int capabilities() const = 0;

    // The HTTP user agent: the "UserAgentOverride" setting with "$LAUNCHER_VER" filled in, or
    // the built-in one.
    virtual QString userAgent() const = 0;
    // The mod-platform API key ("FlameKeyOverride"); empty when none is set.
    virtual QString flameApiKey() const = 0;
    // The Modrinth token ("ModrinthToken"); a null text when none is set.
    virtual QString modrinthApiToken() const = 0;
    // The Microsoft login client id: "MSAClientIDOverride", or the built-in one when that is empty.
    virtual QString msaClientId() const = 0;
    // The login and game services to talk to: the build's; a test points them at its own server.
    virtual LoginServices loginServices() const { return BuildInfo::current().loginServices; }
    // The mod platforms and modpack services to talk to: the build's; a test points them at
    // its own servers.
    virtual PlatformServices platformServices() const { return BuildInfo::current().platformServices(); }

    // The login services of the installed services, or the build's when none are installed.
    static LoginServices loginServicesInUse();
    // The platform services of the installed services, or the build's when none are installed.
    static PlatformServices platformServicesInUse();
    // The client id of the installed services, or the build's when none are installed.
    static QString msaClientIdInUse();
    // The metadata index of the installed services; null when none are installed or they have
    // no index.
    static Meta::Index *metaIndexInUse();
    // The profiler tools of the installed services; empty when none are installed.
    static const ProfilerFactories &profilersInUse();

    // A global setting as lower folders read it: its current value, or the empty value (0, false,
    // an empty text) when no application runs or nobody registered the setting.
    static QVariant setting(const QString &id);
    static int intSetting(const QString &id) { return setting(id).toInt(); }
    static bool boolSetting(const QString &id) { return setting(id).toBool(); }
    static QString stringSetting(const QString &id) { return setting(id).toString(); }

    // Null while no application runs (command-line tools, tests that need none).
    static AppServices *instance();
    // Installs the services of this run; pass null to remove them. Not thread-safe: install
    // before other threads start and remove after they end.
    static void install(AppServices *services);
};
