#include "minecraft/instances/tasks/ImportedSettings.h"

#include "core/files/FileSystem.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"

namespace ImportedSettings {

// Commands, the Java program and its arguments ("-XX:OnOutOfMemoryError=..."), native
// libraries and environment variables ("LD_PRELOAD") all run code on this machine, and may name
// files the pack itself brought; shortcuts and linked instances reach outside the instance's
// folder; a server to join would be contacted at the first launch, chosen by the pack. A folder
// the instance works in is kept only while it stays inside the game folder.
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

// Folders the program lists, deletes in and downloads to; each is taken relative to the game
// folder, and an absolute one is used as it is.
const QStringList &gameFolderPathKeys()
{
    static const QStringList keys = {QStringLiteral("GlobalDataPacksPath")};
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
    // Empty stands for the default folder inside the game folder.
    for (const QString &id : gameFolderPathKeys()) {
        const auto setting = settings.findOrRegister(id, {});
        const QString path = setting ? settings.storedValue(*setting).toString() : QString();
        if (!path.isEmpty() && !FS::confinedPath(QStringLiteral("/game"), path)) {
            stripped.append(id);
            settings.resetValue(id);
        }
    }
    return stripped;
}

} // namespace ImportedSettings
