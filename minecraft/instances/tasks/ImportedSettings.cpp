#include "minecraft/instances/tasks/ImportedSettings.h"

#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"

namespace ImportedSettings {

// Commands, the Java program and its arguments ("-XX:OnOutOfMemoryError=..."), native
// libraries and environment variables ("LD_PRELOAD") all run code on this machine, and may name
// files the pack itself brought; shortcuts and linked instances reach outside the instance's
// folder; a server to join would be contacted at the first launch, chosen by the pack.
const QStringList &untrustedKeys()
{
    static const QStringList keys = {
        QStringLiteral("OverrideCommands"), QStringLiteral("PreLoadCommand"), QStringLiteral("PreLaunchCommand"),
        QStringLiteral("WrapperCommand"), QStringLiteral("PostExitCommand"),
        QStringLiteral("OverrideJavaLocation"), QStringLiteral("JavaPath"),
        QStringLiteral("OverrideJavaArgs"), QStringLiteral("JvmArgs"),
        QStringLiteral("CustomOpenALPath"), QStringLiteral("CustomGLFWPath"), QStringLiteral("CustomSDLPath"),
        QStringLiteral("OverrideEnv"), QStringLiteral("Env"),
        QStringLiteral("shortcuts"), QStringLiteral("linkedInstances"),
        QStringLiteral("JoinServerOnLaunch"), QStringLiteral("JoinServerOnLaunchAddress"),
    };
    return keys;
}

QStringList strip(SettingsObject &settings)
{
    QStringList stripped;
    for (const QString &id : untrustedKeys()) {
        const auto setting = settings.findOrRegister(id, {});
        if (setting && settings.storedValue(*setting).isValid()) {
            stripped.append(id);
            settings.resetValue(id);
        }
    }
    return stripped;
}

} // namespace ImportedSettings
