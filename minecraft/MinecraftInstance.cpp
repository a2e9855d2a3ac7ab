/*
 * Connects an instance folder's settings and component list to the launch profile the game starts
 * from. Construction only creates the PackProfile and queues the first read of the component list.
 * registerTypeSettings() adds the game's keys and ends by dropping the launch profile, so the next
 * one is built from the registered settings. Class path, native jars, main class, traits and jar
 * mods are asked of the current profile on each call and not kept here. profileTraits() and
 * jarModFiles() cope without a profile, while the class path, native jars and main class need one
 * to exist.
 */
#include "minecraft/MinecraftInstance.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Time.h"
#include "minecraft/instances/InstanceSettings.h"
#include "minecraft/instances/InstanceLogging.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "minecraft/world/WorldList.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/update/AssetUpdateTask.h"
#include "minecraft/update/FoldersTask.h"
#include "minecraft/update/LegacyFMLLibrariesTask.h"
#include "minecraft/update/LibrariesTask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <utility>

namespace {

using InstanceSettings::Kind;

// The game's override groups, each behind its gate, in the order they are registered.
void registerOverrideGroups(SettingsObject &settings, SettingsObject *global)
{
    // These two gates are only looked up, so registerTypeSettings() has to register them first.
    // The other gates are registered below, together with their groups.
    const auto javaLocation = settings.findSetting(QStringLiteral("OverrideJavaLocation"));
    const auto javaArgs = settings.findSetting(QStringLiteral("OverrideJavaArgs"));
    InstanceSettings::registerGroup(settings, global, javaLocation, {{"JavaPath", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, javaArgs, {{"JvmArgs", Kind::Override}});
    // Same gate as JavaPath, so one switch covers both the path and the values recorded about
    // Java.
    InstanceSettings::registerGroup(settings, global, javaLocation,
                                    {{"IgnoreJavaCompatibility", Kind::Override},
                                     {"JavaSignature", Kind::Passthrough},
                                     {"JavaArchitecture", Kind::Passthrough},
                                     {"JavaRealArchitecture", Kind::Passthrough},
                                     {"JavaVersion", Kind::Passthrough},
                                     {"JavaVendor", Kind::Passthrough}});
    // A gate starts as false, so a group is not overridden until the instance turns its gate on.
    const auto gate = [&settings](const char *id) { return settings.registerSettingKey(QLatin1String(id), false); };
    InstanceSettings::registerGroup(settings, global, gate("OverrideWindow"),
                                    {{"LaunchMaximized", Kind::Override},
                                     {"MinecraftWinWidth", Kind::Override},
                                     {"MinecraftWinHeight", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, gate("OverrideMemory"),
                                    {{"MinMemAlloc", Kind::Override},
                                     {"MaxMemAlloc", Kind::Override},
                                     {"PermGen", Kind::Override},
                                     {"LowMemWarning", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, gate("OverrideNativeWorkarounds"),
                                    {{"UseNativeOpenAL", Kind::Override},
                                     {"CustomOpenALPath", Kind::Override},
                                     {"UseNativeGLFW", Kind::Override},
                                     {"CustomGLFWPath", Kind::Override},
                                     {"UseNativeSDL", Kind::Override},
                                     {"CustomSDLPath", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, gate("OverridePerformance"),
                                    {{"EnableFeralGamemode", Kind::Override},
                                     {"EnableMangoHud", Kind::Override},
                                     {"UseDiscreteGpu", Kind::Override},
                                     {"UseZink", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, gate("OverrideMiscellaneous"),
                                    {{"CloseAfterLaunch", Kind::Override}, {"QuitAfterGameStop", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, gate("OverrideLegacySettings"),
                                    {{"OnlineFixes", Kind::Override}});
    InstanceSettings::registerGroup(settings, global, gate("OverrideEnv"), {{"Env", Kind::Override}});
}

} // namespace

MinecraftInstance::MinecraftInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings,
                                     const QString &rootDir)
    : BaseInstance(globalSettings, std::move(settings), rootDir), m_packProfile(std::make_unique<PackProfile>(this))
{
    // The status line shows the game version.
    connect(m_packProfile.get(), &PackProfile::minecraftChanged, this, &BaseInstance::propertiesChanged);
    // The zero delay puts the read after construction, when the object is complete. With this as
    // context, the call is dropped if the instance is destroyed before the event loop gets to it.
    QTimer::singleShot(0, this, [this] { loadComponentList(); });
}

MinecraftInstance::~MinecraftInstance()
{
    // Reset by hand because members are destroyed in reverse order: declared first, the profile
    // would otherwise outlive all the resource models. Here it still finds the whole instance in
    // place, to which it holds a pointer, when it writes its pending save.
    m_packProfile.reset();
}

void MinecraftInstance::loadComponentList()
{
    // Once, for the status line: whoever reloaded already, or resolves now, must not be disturbed.
    if (m_packProfile->isLoaded() || m_packProfile->currentUpdateTask())
        return;
    // A folder still being built has no list yet.
    if (!QFileInfo::exists(FS::joinPaths(instanceRoot(), QStringLiteral("zlr-pack.json"))))
        return;
    // Offline, so showing a status line never starts a download. A failure is only logged, and the
    // signal below is sent either way so that listeners read the status text again.
    if (const auto reloaded = m_packProfile->reloadComponents(Meta::NetworkMode::Offline); !reloaded)
        qWarning().noquote() << "Failed to reload components:" << reloaded.error();
    emit propertiesChanged();
}

void MinecraftInstance::registerTypeSettings()
{
    // Later calls return here, so the keys are registered and the signals below connected only
    // once.
    if (m_typeSettingsRegistered)
        return;
    SettingsObject &settings = *rawSettings();
    // The two Java gates come before registerOverrideGroups(), which looks them up, and they exist
    // even without global settings.
    settings.registerSettingKey(QStringLiteral("OverrideJavaLocation"), false);
    settings.registerSettingKey(QStringLiteral("OverrideJavaArgs"), false);
    settings.registerSettingKey(QStringLiteral("AutomaticJava"), false);
    settings.registerSettingKey(QStringLiteral("UseLatestMinecraftVersion"), false);
    settings.registerSettingKey(QStringLiteral("UseLatestMinecraftVersionType"), QStringLiteral("release"));

    // Without global settings there is nothing to override, so none of the groups, nor the gates
    // registered with them, exist in that case.
    if (SettingsObject *global = globalSettings()) {
        registerOverrideGroups(settings, global);
        // Written only when it differs, so an instance that already has the right type is not
        // changed by being loaded.
        if (settings.value(QStringLiteral("InstanceType")).toString() != QLatin1String("OneSix"))
            settings.setValue(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
    }

    settings.registerSettingKey(QStringLiteral("JoinServerOnLaunch"), false);
    settings.registerSettingKey(QStringLiteral("JoinServerOnLaunchAddress"), QString());
    settings.registerSettingKey(QStringLiteral("JoinWorldOnLaunch"), QString());
    settings.registerSettingKey(QStringLiteral("UseAccountForInstance"), false);
    settings.registerSettingKey(QStringLiteral("InstanceAccountId"), QString());
    settings.registerSettingKey(QStringLiteral("ExportName"), QString());
    settings.registerSettingKey(QStringLiteral("ExportVersion"), QStringLiteral("1.0.0"));
    settings.registerSettingKey(QStringLiteral("ExportSummary"), QString());
    settings.registerSettingKey(QStringLiteral("ExportAuthor"), QString());
    settings.registerSettingKey(QStringLiteral("ExportOptionalFiles"), true);
    settings.registerSettingKey(QStringLiteral("ExportRecommendedRAM"));
    settings.registerSettingKey(QStringLiteral("VeltraneManaged"), false);
    settings.registerSettingKey(QStringLiteral("VeltraneChannel"), QStringLiteral("stable"));
    settings.registerSettingKey(QStringLiteral("VeltraneMinecraftVersion"), QString());
    settings.registerSettingKey(QStringLiteral("GlobalDataPacksEnabled"), false);
    settings.registerSettingKey(QStringLiteral("GlobalDataPacksPath"), QString());
    // The next request builds the data pack model again, over the new folder or not at all.
    for (const char *id : {"GlobalDataPacksEnabled", "GlobalDataPacksPath"}) {
        // A reset has a signal of its own. With SettingChanged alone, a model over the old folder
        // could survive a return to the default.
        if (const auto setting = settings.findSetting(QLatin1String(id))) {
            connect(setting.get(), &Setting::SettingChanged, this, &MinecraftInstance::dropDataPacksModel);
            connect(setting.get(), &Setting::settingReset, this, &MinecraftInstance::dropDataPacksModel);
        }
    }
    settings.registerSettingKey(QStringLiteral("OverrideModDownloadLoaders"), false);
    settings.registerSettingKey(QStringLiteral("ModDownloadLoaders"), QStringLiteral("[]"));

    qCDebug(instanceLoadLogC) << "Instance-type specific settings were loaded!";
    // Set before dropLaunchProfile(), which goes through settingsObject(): the first settings
    // access is what triggers this registration, so with the flag still unset the call could come
    // back in here.
    m_typeSettingsRegistered = true;
    // The Java architecture keys are known from here on, so the platform is worked out again and a
    // profile built for the earlier one is discarded.
    dropLaunchProfile();
}

void MinecraftInstance::saveNow()
{
    m_packProfile->flushPendingSave();
}

QString MinecraftInstance::gameFolder() const
{
    return gameFolderIn(instanceRoot());
}

// Looks at the disk on every call, so the answer can change once a folder is created or renamed.
QString MinecraftInstance::gameFolderIn(const QString &instanceRoot)
{
    const QString plain = FS::joinPaths(instanceRoot, QStringLiteral("minecraft"));
    const QString hidden = FS::joinPaths(instanceRoot, QStringLiteral(".minecraft"));
    // Only ".minecraft" present gives ".minecraft"; both present, or neither, gives "minecraft". A
    // new instance therefore gets the plain name.
    return QFileInfo::exists(hidden) && !QFileInfo::exists(plain) ? hidden : plain;
}

QString MinecraftInstance::modsFolder() const
{
    return FS::joinPaths(gameFolder(), QStringLiteral("mods"));
}

QString MinecraftInstance::configFolder() const
{
    return FS::joinPaths(gameFolder(), QStringLiteral("config"));
}

QStringList MinecraftInstance::logFolders() const
{
    const QString game = gameFolder();
    return {FS::joinPaths(game, QStringLiteral("crash-reports")), FS::joinPaths(game, QStringLiteral("logs")), game};
}

// Works on the path text alone: the folder need not exist and is not created.
QString MinecraftInstance::instanceSubfolder(const QString &name) const
{
    return QDir(FS::joinPaths(instanceRoot(), name)).absolutePath();
}

QString MinecraftInstance::nativesFolder() const
{
    return instanceSubfolder(QStringLiteral("natives"));
}

QString MinecraftInstance::librariesFolder() const
{
    return instanceSubfolder(QStringLiteral("libraries"));
}

QString MinecraftInstance::jarModsFolder() const
{
    return instanceSubfolder(QStringLiteral("jarmods"));
}

QSet<QString> MinecraftInstance::profileTraits() const
{
    // The pointer is tested too, since the destructor resets it before the base class is gone.
    const std::shared_ptr<LaunchProfile> profile = m_packProfile ? m_packProfile->launchProfile() : nullptr;
    // A marker trait instead of an empty set, so that callers can tell a missing profile from one
    // without traits.
    if (!profile)
        return {QStringLiteral("version-incomplete")};
    return profile->traits();
}

void MinecraftInstance::collectLaunchFiles(QStringList &jars, QStringList &nativeJars) const
{
    // One pass fills both lists, choosing files for the instance's current platform.
    // classPathJars() and nativeJars() each run it in full and keep one half.
    m_packProfile->launchProfile()->collectLaunchFiles(launchPlatform(), jars, nativeJars, librariesFolder(),
                                                       binFolder(), true);
}

QStringList MinecraftInstance::classPathJars() const
{
    QStringList jars, nativeJars;
    collectLaunchFiles(jars, nativeJars);
    return jars;
}

QStringList MinecraftInstance::nativeJars() const
{
    QStringList jars, nativeJars;
    collectLaunchFiles(jars, nativeJars);
    return nativeJars;
}

QString MinecraftInstance::mainClass() const
{
    return m_packProfile->launchProfile()->mainClass();
}

JavaVersionInfo MinecraftInstance::javaVersionSetting()
{
    // Read through settingsObject() rather than rawSettings(), because "JavaVersion" is among the
    // keys that registerTypeSettings() adds.
    return JavaVersionInfo(settingsObject()->value(QStringLiteral("JavaVersion")).toString());
}

QList<std::shared_ptr<Mod>> MinecraftInstance::jarModFiles() const
{
    QList<std::shared_ptr<Mod>> mods;
    const auto profile = m_packProfile->launchProfile();
    if (!profile)
        return mods;
    for (const Library::Ptr &jarMod : profile->jarMods()) {
        // New lists for each jar mod, so that jars.first() below belongs to this one. The three
        // native lists are filled only because collectFiles() asks for them.
        QStringList jars, natives, natives32, natives64;
        jarMod->collectFiles(launchPlatform(), jars, natives, natives32, natives64, jarModsFolder());
        // A jar mod without a file is skipped, so the result can be shorter than the profile's
        // list, and positions in the two need not match.
        if (!jars.isEmpty())
            mods.append(std::make_shared<Mod>(QFileInfo(jars.first())));
    }
    return mods;
}

void MinecraftInstance::dropLaunchProfile()
{
    // The platform is updated before the profile is dropped. The other way round, a profile
    // rebuilt in response to the drop could still pick libraries for the old architecture.
    LaunchPlatform::updateFromSettings(*settingsObject(), launchPlatformRef());
    if (m_packProfile)
        m_packProfile->invalidateLaunchProfile();
}

QString MinecraftInstance::statusText() const
{
    // The later pieces bring their own leading comma, so any of them may be missing: "Minecraft
    // 1.20.1, total played for ..., has crashed." is a complete line.
    QString text = tr("Minecraft %1").arg(m_packProfile->versionOfComponent(QStringLiteral("net.minecraft")));
    if (rawSettings()->value(QStringLiteral("ShowGameTime")).toBool()) {
        // "ShowGameTime" above comes from the instance's settings, but the format comes from the
        // global ones, or from the application's when the instance was given none.
        const bool withoutDays = globalSettings()
                                     ? globalSettings()->value(QStringLiteral("ShowGameTimeWithoutDays")).toBool()
                                     : AppServices::boolSetting(QStringLiteral("ShowGameTimeWithoutDays"));
        // Both values are needed: a stamp of 0 would be shown as a date in 1970, and a play time
        // of 0 says nothing.
        if (playTimeLast() > 0 && lastLaunchStamp() > 0) {
            const QDateTime launched = QDateTime::fromMSecsSinceEpoch(lastLaunchStamp());
            // One arg() call fills both places, so a percent sign in the formatted date cannot be
            // taken for a placeholder.
            text += tr(", last played on %1 for %2")
                        .arg(QLocale().toString(launched, QLocale::ShortFormat),
                             Time::formatDuration(playTimeLast(), withoutDays));
        }
        // Independent of the last session, so the total still shows when the last play time or
        // launch stamp is missing.
        if (playTimeTotal() > 0)
            text += tr(", total played for %1").arg(Time::formatDuration(playTimeTotal(), withoutDays));
    }
    if (isCrashed())
        text += tr(", has crashed.");
    return text;
}

// The launch builds these.
// Each task decides by itself at run time whether it has work to do.
QList<Task::Ptr> MinecraftInstance::buildUpdateTask()
{
    // New task objects on every call; the instance keeps no reference to them.
    return {
        makeShared<FoldersTask>(this),
        makeShared<LibrariesTask>(this),
        makeShared<LegacyFMLLibrariesTask>(this),
        makeShared<AssetUpdateTask>(this),
    };
}

QProcessEnvironment MinecraftInstance::gameEnvironment()
{
    return launchEnvironment();
}

