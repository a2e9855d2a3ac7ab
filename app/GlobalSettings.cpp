/*
 * Registers the launcher's settings on a SettingsObject, each with its default, and corrects some
 * stored values as soon as their keys exist. registerAll runs one helper per group, and the
 * helpers hand their tables to registerRows. Code that reads a setting back, such as the Java
 * choice, the paste migration or the launcher log setup, sits after the batch that registers it,
 * in the same helper. Address overrides are registered one at a time, because each is checked
 * straight after. The play-time settings go on a separate object.
 */
#include "app/GlobalSettings.h"

#include "core/logs/LogModel.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "java/JavaCommon.h"
#include "minecraft/instances/BaseInstance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFont>
#include <QFontInfo>
#include <QStandardPaths>
#include <QUrl>

namespace GlobalSettings {

namespace {

// One table entry. {{"CentralModsDir", "ModsDir"}, "mods"} makes a setting named CentralModsDir
// that can still take a value stored as ModsDir, with "mods" as the default. The current name must
// come first.
struct Row {
    QStringList keys; // the key, then the older keys it is still read from
    QVariant defaultValue;
};

// Registers the rows in the order listed. All defaults of a batch are computed before the call, so
// a default that depends on another setting's stored value needs a second batch, as in
// registerGameAndJava.
void registerRows(SettingsObject &settings, std::initializer_list<Row> rows)
{
    for (const Row &row : rows)
        settings.registerSettingKeys(row.keys, row.defaultValue);
}

QString detectConsoleFont()
{
    // Courier is only a request: QFontInfo reports the family the font system really picks. The
    // monospace hint and fixed pitch steer that pick towards a fixed-width font when Courier is
    // not installed.
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    const QString family = QFontInfo(font).family();
    qDebug().noquote() << "Detected default console font: " + family +
                              ", substitutions: " + QFont::substitutes(family).join(QLatin1Char(','));
    return family;
}

void configureLauncherLog(const SettingsObject &settings, LogModel &log)
{
    // The model clamps the stored number; the message names the limit in force.
    log.setLineLimit(BaseInstance::maxConsoleLines(&settings));
    log.setStopOnOverflow(BaseInstance::stopOnConsoleOverflow(&settings));
    // The two arg calls fill %1 and then %2 with the model's own numbers. They are fixed into the
    // text here, so a later change of the line limit needs the message set again.
    log.setOverflowMessage(
        QCoreApplication::translate(
            "Application",
            "Cannot display this log since the log length surpassed %1 lines or %2 characters.")
            .arg(log.lineLimit())
            .arg(log.characterLimit()));
}

void registerGeneral(SettingsObject &settings, LogModel *launcherLog)
{
    registerRows(settings, {
        {{"IconTheme"}, QStringLiteral("flat_white")},
        {{"ApplicationTheme"}, QStringLiteral("veltrane")},
        {{"BackgroundCat"}, QString()},
        {{"LastUsedGroupForNewInstance"}, QString()},
        {{"MenuBarInsteadOfToolBar"}, false},
        {{"NumberOfConcurrentTasks"}, 10},
        {{"NumberOfConcurrentDownloads"}, 6},
        {{"NumberOfManualRetries"}, 1},
        {{"RequestTimeout"}, 60},
        {{"ConsoleFont"}, detectConsoleFont()},
        {{"ConsoleFontSize"}, 10},
        {{"ConsoleMaxLines"}, 100000},
        {{"ConsoleOverflowStop"}, true},
    });
    // With a null log the settings are still registered and only this step is skipped. It has to
    // follow the batch, which holds the console settings it reads.
    if (launcherLog)
        configureLauncherLog(settings, *launcherLog);
}

void registerFolders(SettingsObject &settings)
{
    // The DownloadsDir default is asked from the platform at start-up, so it varies by user and
    // system, unlike fixed names such as "instances".
    registerRows(settings, {
        {{"InstanceDir"}, QStringLiteral("instances")},
        {{"AdditionalInstanceDirs"}, QStringList()},
        {{"LastUsedInstDirForNewInstance"}, QString()},
        {{"CentralModsDir", "ModsDir"}, QStringLiteral("mods")},
        {{"IconsDir"}, QStringLiteral("icons")},
        {{"DownloadsDir"}, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)},
        {{"DownloadsDirWatchRecursive"}, false},
        {{"MoveModsFromDownloadsDir"}, false},
        {{"SkinsDir"}, QStringLiteral("skins")},
        {{"JavaDir"}, QStringLiteral("java")},
        {{"JsonEditor"}, QString()},
        {{"Language"}, QString()},
        {{"UseSystemLocale"}, false},
        {{"ShowConsole"}, false},
        {{"AutoCloseConsole"}, false},
        {{"ShowConsoleOnError"}, true},
        {{"LogPrePostOutput"}, true},
    });
}

void registerGameAndJava(SettingsObject &settings)
{
    registerRows(settings, {
        {{"LaunchMaximized", "MCWindowMaximize"}, false},
        {{"MinecraftWinWidth", "MCWindowWidth"}, 854},
        {{"MinecraftWinHeight", "MCWindowHeight"}, 480},
        {{"ProxyType"}, QStringLiteral("None")},
        {{"ProxyAddr", "ProxyHostName"}, QStringLiteral("127.0.0.1")},
        {{"ProxyPort"}, 8080},
        {{"ProxyUser", "ProxyUsername"}, QString()},
        {{"ProxyPass", "ProxyPassword"}, QString()},
        {{"MinMemAlloc", "MinMemoryAlloc"}, 512},
        {{"MaxMemAlloc", "MaxMemoryAlloc"}, JavaCommon::defaultMaxMemoryMiB()},
        {{"PermGen"}, 128},
        {{"LowMemWarning"}, true},
        {{"JavaPath"}, QString()},
        {{"JavaSignature"}, QString()},
        {{"JavaArchitecture"}, QString()},
        {{"JavaRealArchitecture"}, QString()},
        {{"JavaVersion"}, QString()},
        {{"JavaVendor"}, QString()},
        {{"LastHostname"}, QString()},
        {{"JvmArgs"}, QString()},
        {{"IgnoreJavaCompatibility"}, false},
        {{"IgnoreJavaWizard"}, false},
    });
    // A data folder whose user already chose a Java keeps the automatic choice off.
    const bool noJavaChosen = settings.value(QStringLiteral("JavaPath")).toString().isEmpty();
    // A second batch, because its defaults need JavaPath registered first. An empty JavaPath makes
    // both automatic defaults true, a filled one false. They are fixed here, so picking a Java
    // later in the same run does not change them.
    registerRows(settings, {
        {{"AutomaticJavaSwitch"}, noJavaChosen},
        {{"AutomaticJavaDownload"}, noJavaChosen},
        {{"UserAskedAboutAutomaticJavaDownload"}, false},
        {{"OnlineFixes"}, false},
    });
}

void registerLaunchExtras(SettingsObject &settings)
{
    registerRows(settings, {
        {{"UseNativeOpenAL"}, false},
        {{"CustomOpenALPath"}, QString()},
        {{"UseNativeGLFW"}, false},
        {{"CustomGLFWPath"}, QString()},
        {{"UseNativeSDL"}, false},
        {{"CustomSDLPath"}, QString()},
        {{"EnableFeralGamemode"}, false},
        {{"EnableMangoHud"}, false},
        {{"UseDiscreteGpu"}, false},
        {{"UseZink"}, false},
        {{"ShowGameTime"}, true},
        {{"ShowGlobalGameTime"}, true},
        {{"RecordGameTime"}, true},
        {{"ShowGameTimeWithoutDays"}, false},
        {{"ModMetadataDisabled"}, false},
        {{"ModDependenciesDisabled"}, false},
        {{"SkipModpackUpdatePrompt"}, false},
        {{"ShowModIncompat"}, false},
        {{"DownloadGameFilesDuringInstanceCreation"}, true},
        {{"ModUpdateReleaseTypes"}, QStringLiteral("[]")},
        {{"LastOfflinePlayerName"}, QString()},
        {{"WrapperCommand"}, QString()},
        {{"PreLoadCommand", "PreLoadCmd"}, QString()},
        {{"PreLaunchCommand", "PreLaunchCmd"}, QString()},
        {{"PostExitCommand", "PostExitCmd"}, QString()},
    });
}

void registerWindows(SettingsObject &settings)
{
    registerRows(settings, {
        {{"EnableCat"}, false},
        {{"TheCat"}, false},
        {{"CatOpacity"}, 100},
        {{"CatFit"}, QStringLiteral("fit")},
        {{"StatusBarVisible"}, false},
        {{"ToolbarsLocked"}, false},
        {{"InstSortMode"}, QStringLiteral("Name")},
        {{"InstRenamingMode"}, QStringLiteral("AskEverytime")},
        {{"EditInstanceOnDoubleClick"}, false},
        {{"SelectedInstance"}, QString()},
        {{"MainWindowState"}, QString()},
        {{"MainWindowGeometry"}, QString()},
        {{"ConsoleWindowState"}, QString()},
        {{"ConsoleWindowGeometry"}, QString()},
        {{"SettingsGeometry"}, QString()},
        {{"PagedGeometry"}, QString()},
        {{"NewInstanceGeometry"}, QString()},
        {{"UpdateDialogGeometry"}, QString()},
        {{"NewsGeometry"}, QString()},
        {{"ModDownloadGeometry"}, QString()},
        {{"RPDownloadGeometry"}, QString()},
        {{"TPDownloadGeometry"}, QString()},
        {{"ShaderDownloadGeometry"}, QString()},
        {{"DataPackDownloadGeometry"}, QString()},
        {{"WorldManagementGeometry"}, QString()},
    });
}

// Moves an address from PastebinURL to the newer pair of settings, then makes sure the stored type
// is usable. All three keys must be registered already, as both steps read or write them.
void migratePasteSettings(SettingsObject &settings)
{
    const QString oldAddress = settings.value(QStringLiteral("PastebinURL")).toString();
    // An empty address or the old default is not moved, and the type stays as stored or at its
    // default 3. Another address becomes type 0 with that address as custom base. Resetting
    // PastebinURL afterwards keeps the next start from repeating the move over a type chosen
    // since.
    if (!oldAddress.isEmpty() && oldAddress != oldDefaultPasteAddress()) {
        settings.setValue(QStringLiteral("PastebinType"), 0);
        settings.setValue(QStringLiteral("PastebinCustomAPIBase"), oldAddress);
        settings.resetValue(QStringLiteral("PastebinURL"));
    }

    // Accepts types 0 to 3. A stored "2" stays; "7", "-1" or "abc" fails, and the type goes back
    // to 3. The custom base is reset along with the type it was stored for.
    bool isInt = false;
    const int type = settings.value(QStringLiteral("PastebinType")).toInt(&isInt);
    if (!isInt || type < 0 || type > 3) {
        settings.resetValue(QStringLiteral("PastebinType"));
        settings.resetValue(QStringLiteral("PastebinCustomAPIBase"));
    }
}

// An address override that is no http(s) address would send every request of its service
// somewhere unusable; it is dropped.
void registerAddressOverride(SettingsObject &settings, const QStringList &keys)
{
    // The empty default stands for no override, so an empty value needs no check.
    const auto setting = settings.registerSettingKeys(keys, QString());
    const QString value = setting->currentValue().toString();
    if (value.isEmpty())
        return;
    const QUrl url(value, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        setting->reset();
}

void registerServices(SettingsObject &settings)
{
    registerRows(settings, {
        {{"PastebinURL"}, QString()},
        {{"PastebinType"}, 3},
        {{"PastebinCustomAPIBase"}, QString()},
    });
    migratePasteSettings(settings);

    registerAddressOverride(settings, {QStringLiteral("MetaURLOverride")});
    registerAddressOverride(settings, {QStringLiteral("ResourceURLOverride"), QStringLiteral("ResourceURL")});
    registerAddressOverride(settings, {QStringLiteral("LegacyFMLLibsURLOverride")});
    registerAddressOverride(settings, {QStringLiteral("VeltraneManifestUrl")});

    registerRows(settings, {
        {{"MetaRefreshOnLaunch"}, true},
        {{"CloseAfterLaunch"}, false},
        {{"QuitAfterGameStop"}, false},
        {{"Env"}, QStringLiteral("{}")},
        {{"WorldTools"}, QStringLiteral("{}")},
        {{"MSAClientIDOverride"}, QString()},
        {{"FlameKeyOverride", "CFKeyOverride"}, QString()},
        {{"FallbackMRBlockedMods"}, true},
        {{"ModrinthToken"}, QString()},
        {{"UserAgentOverride"}, QString()},
        {{"FTBAppInstancesPath"}, QString()},
        {{"TechnicClientID"}, QString()},
    });
}

} // namespace

QStringList fileNames()
{
    return {QStringLiteral("VeltraneClient.cfg"), QStringLiteral("dorvak.cfg"), QStringLiteral("zephlor.cfg")};
}

QString playTimeFileName()
{
    return QStringLiteral("playtime.cfg");
}

// migratePasteSettings compares this text exactly, so the same address with a trailing slash
// counts as a custom one and is moved.
QString oldDefaultPasteAddress()
{
    return QStringLiteral("https://0x0.st");
}

// The settings must be loaded first, because the migration, the address checks and the Java
// defaults act on stored values at once.
void registerAll(SettingsObject &settings, LogModel *launcherLog)
{
    registerGeneral(settings, launcherLog);
    registerFolders(settings);
    registerGameAndJava(settings);
    registerLaunchExtras(settings);
    registerWindows(settings);
    registerServices(settings);
}

// registerAll does not register these two, so the play-time object needs this call before they are
// read from it.
void registerPlayTime(SettingsObject &playTime)
{
    playTime.registerSettingKey(QStringLiteral("TotalPlayTime"), 0);
    playTime.registerSettingKey(QStringLiteral("TotalPlayTimeMigrated"), false);
}

} // namespace GlobalSettings
