// What a game instance answers for one launch: the Java and game arguments with their tokens,
// the environment of the game and the user's commands, the launch script the Java-side
// launcher reads, the censor map of the session's secrets and the description of the launch.

#include "minecraft/MinecraftInstance.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Json.h"
#include "java/JavaUtils.h"
#include "meta/versionfile/LaunchProfile.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/launch/LaunchWindows.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/update/AssetFolders.h"
#include "net/cache/HttpMetaCache.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Reads the settings object afresh on each call and keeps nothing between calls. Callers convert
// the result themselves, and a value that cannot be converted turns into 0 or false there without
// any error.
QVariant setting(MinecraftInstance &instance, const char *id)
{
    return instance.settingsObject()->value(QLatin1String(id));
}

// The session tokens a game argument may name.
void addSessionTokens(QMap<QString, QString> &tokens, const AuthSession &session)
{
    tokens.insert(QStringLiteral("auth_session"), session.session);
    tokens.insert(QStringLiteral("auth_access_token"), session.accessToken);
    tokens.insert(QStringLiteral("auth_player_name"), session.playerName);
    tokens.insert(QStringLiteral("auth_uuid"), session.uuid);
    // Always an empty JSON object, so an argument naming this token still gets well-formed JSON.
    tokens.insert(QStringLiteral("user_properties"), QStringLiteral("{}"));
    tokens.insert(QStringLiteral("user_type"), session.userType);
}

// An address wins over a world, and at most one of them is added. With address "mc" and port 25570
// the quick-play trait gives "--quickPlayMultiplayer mc:25570"; without it the result is "--server
// mc --port 25570". A world without the single-player trait adds nothing, as there is no older
// argument to fall back on here.
void appendJoinTarget(QStringList &arguments, const MinecraftTarget &target, const LaunchProfile &profile)
{
    const QString port = QString::number(target.port);
    if (!target.address.isEmpty()) {
        if (profile.hasTrait(QStringLiteral("feature:is_quick_play_multiplayer")))
            arguments << QStringLiteral("--quickPlayMultiplayer") << target.address + QLatin1Char(':') + port;
        else
            arguments << QStringLiteral("--server") << target.address << QStringLiteral("--port") << port;
    } else if (!target.world.isEmpty() && profile.hasTrait(QStringLiteral("feature:is_quick_play_singleplayer"))) {
        arguments << QStringLiteral("--quickPlaySingleplayer") << target.world;
    }
}

// Collects "key value" lines. Values come from modpacks (names), links and DNS (targets), so
// one holding a line break, which would smuggle in lines of its own, fails the whole script.
class ScriptWriter {
public:
    // A refused value does not stop the collecting: later lines are still added, so the text alone
    // does not show that something is missing. The caller has to look at refusedKey() before it
    // uses text().
    void add(const char *key, const QString &value)
    {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            // Only the first refused key is kept, and only the key, so the error can name the
            // entry without repeating its value.
            if (m_refusedKey.isEmpty())
                m_refusedKey = QLatin1String(key);
            return;
        }
        // The keys used here hold no space, so the first space on a line ends the key and further
        // spaces belong to the value. The same key may be written many times, as "param" and
        // "traits" are.
        m_text += QLatin1String(key) + QLatin1Char(' ') + value + QLatin1Char('\n');
    }
    // Empty as long as every value was accepted.
    QString refusedKey() const { return m_refusedKey; }
    QString text() const { return m_text; }

private:
    QString m_text;
    QString m_refusedKey;
};

// The native libraries a user may take from the system: the name in the settings'
// "UseNative<name>" and "Custom<name>Path", and LWJGL's for its "libname" property.
const std::pair<const char *, const char *> nativeLibraries[] = {{"OpenAL", "openal"}, {"GLFW", "glfw"}, {"SDL", "sdl"}};

// The setting of one native library: pattern is "UseNative%1" or "Custom%1Path".
QVariant librarySetting(MinecraftInstance &instance, const char *pattern, const char *name)
{
    // The pattern's %1 takes the name as it is spelled in the table: "Custom%1Path" with "GLFW"
    // reads "CustomGLFWPath".
    return instance.settingsObject()->value(QLatin1String(pattern).arg(QLatin1String(name)));
}

// The trailing empty line separates one block from the next. With no entries the heading and the
// empty line still come out, so a caller that wants no block at all must test for that first.
QStringList indented(const QString &heading, const QStringList &entries)
{
    QStringList lines{heading};
    for (const QString &entry : entries)
        lines << QStringLiteral("  ") + entry;
    lines << QString();
    return lines;
}

} // namespace

QString MinecraftInstance::binFolder() const
{
    return FS::joinPaths(gameFolder(), QStringLiteral("bin"));
}

// Decides both the extra Java argument in javaArguments() and the "onlineFixes" line of the launch
// script, so the two follow one rule. Without a launch profile the answer is false and the setting
// is not read.
bool MinecraftInstance::needsOnlineFixes()
{
    const auto profile = m_packProfile->launchProfile();
    return profile && profile->hasTrait(QStringLiteral("legacyServices")) && setting(*this, "OnlineFixes").toBool();
}

// Each library needs both its switch and a path to a file. With "UseNativeGLFW" on and
// "CustomGLFWPath" naming an existing file, the result holds "-Dorg.lwjgl.glfw.libname=" followed
// by the absolute path.
QStringList MinecraftInstance::nativeLibraryOverrides()
{
    // The launcher detects no system copies of these libraries on this platform; only the
    // user's own paths count.
    QStringList arguments;
    for (const auto &[name, property] : nativeLibraries) {
        if (!librarySetting(*this, "UseNative%1", name).toBool())
            continue;
        const QString path = librarySetting(*this, "Custom%1Path", name).toString();
        const QFileInfo file(path);
        // An empty path, a missing file or a folder drops this one library without an error; the
        // others are still looked at.
        if (path.isEmpty() || !file.isFile())
            continue;
        arguments << QStringLiteral("-Dorg.lwjgl.%1.libname=%2").arg(QLatin1String(property), file.absoluteFilePath());
    }
    return arguments;
}

// Starts from the base class's arguments and adds what the launch profile asks for. Without a
// profile only the base arguments come back, and the user's native library paths are left out too.
QStringList MinecraftInstance::jvmArgumentList()
{
    QStringList arguments = BaseInstance::jvmArgumentList();
    const auto profile = m_packProfile->launchProfile();
    if (!profile)
        return arguments;

    // Jar mods alter the game jar, so its signature and Forge's patches may no longer match it.
    // These properties tell Forge to carry on, and are given only when there are jar mods.
    if (!jarModFiles().isEmpty())
        arguments << QStringLiteral("-Dfml.ignoreInvalidMinecraftCertificates=true")
                  << QStringLiteral("-Dfml.ignorePatchDiscrepancies=true");
    if (!profile->jvmArgs().isEmpty()) {
        // Built once for all the arguments. The map has no session tokens, so a JVM argument that
        // names one gets an empty text in its place.
        const auto tokens = tokenMap(profile);
        for (const QString &argument : profile->jvmArgs())
            arguments << substituteTokens(argument, tokens);
    }
    for (const AgentEntry &agent : profile->agents()) {
        // Fresh lists for each agent: the first jar taken below must be this agent's own and not
        // one left from the agent before.
        QStringList jars, natives, natives32, natives64;
        agent.library->collectFiles(launchPlatform(), jars, natives, natives32, natives64, librariesFolder());
        // An agent without a file for this platform is left out rather than failing the launch.
        if (jars.isEmpty())
            continue;
        // Java's form is "-javaagent:jar=options"; the equals sign is left off when there are no
        // options.
        QString argument = QStringLiteral("-javaagent:") + jars.first();
        if (!agent.argument.isEmpty())
            argument += QLatin1Char('=') + agent.argument;
        arguments << argument;
    }
    // The library paths come after the profile's arguments because the JVM takes the last value of
    // a repeated -D property, so the user's choice wins.
    return arguments + nativeLibraryOverrides();
}

// The complete list of Java options for a launch. instanceVariables() calls it as well, so
// whatever is added here also shows up in the INST_JAVA_ARGS variable.
QStringList MinecraftInstance::javaArguments()
{
    QStringList arguments{QStringLiteral("-Duser.language=en")};
    arguments += jvmArgumentList();
    // A well-known argument that Mojang's launcher passes too: Intel graphics drivers look for
    // these program names on the command line.
    arguments << QStringLiteral("-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump");

    const int min = setting(*this, "MinMemAlloc").toInt();
    const int max = setting(*this, "MaxMemAlloc").toInt();
    // The smaller number always becomes the initial heap, since Java refuses to start when that is
    // above the maximum. Settings of 4096 and 1024 the wrong way round still give "-Xms1024m
    // -Xmx4096m".
    arguments << QStringLiteral("-Xms%1m").arg(std::min(min, max)) << QStringLiteral("-Xmx%1m").arg(std::max(min, max));

    const JavaVersionInfo java = javaVersionSetting();
    if (java.needsPermGen()) {
        const int permGen = setting(*this, "PermGen").toInt();
        // A setting of 64 adds no argument and leaves the size to Java.
        if (permGen != 64)
            arguments << QStringLiteral("-XX:PermSize=%1m").arg(permGen);
    }
    // Java 9 brought modules, and reflection into java.net has to be opened explicitly from then
    // on. Older versions do not know the option and would not start with it, so an unparsed
    // version gets nothing. Option and value are two separate arguments and must stay next to each
    // other.
    if (java.parsed && java.major >= 9 && needsOnlineFixes())
        arguments << QStringLiteral("--add-opens") << QStringLiteral("java.base/java.net=ALL-UNNAMED");
    return arguments;
}

// The profile is used without a check, so callers must have ruled out null. The session's tokens
// are not included; gameArguments() adds them itself.
QMap<QString, QString> MinecraftInstance::tokenMap(const std::shared_ptr<LaunchProfile> &profile)
{
    QMap<QString, QString> tokens;
    tokens.insert(QStringLiteral("profile_name"), instanceName());
    tokens.insert(QStringLiteral("version_name"), profile->gameVersion());
    tokens.insert(QStringLiteral("version_type"), profile->gameVersionType());
    const QString gameFolder = this->gameFolder();
    tokens.insert(QStringLiteral("game_directory"), QDir(gameFolder).absolutePath());
    // A relative folder, resolved against the working directory of the launcher process and not
    // against the instance.
    tokens.insert(QStringLiteral("assets_root"), QDir(QStringLiteral("assets/")).absolutePath());
    tokens.insert(QStringLiteral("assets_index_name"), profile->assetIndex()->id);
    const QString resources = FS::joinPaths(gameFolder, QStringLiteral("resources"));
    tokens.insert(QStringLiteral("game_assets"),
                  QDir(Assets::gameAssetsDirForIndex(profile->assetIndex()->id, resources)).absolutePath());
    // Without the application services there is no cache to ask, and the token then stands for an
    // empty text.
    const HttpMetaCache *cache = AppServices::instance() ? AppServices::instance()->metacache() : nullptr;
    tokens.insert(QStringLiteral("library_directory"),
                  cache ? cache->baseFolder(QStringLiteral("libraries")) : QString());
    return tokens;
}

// Works in a single pass: inserted values are not searched again, so a "${...}" inside a value
// stays as it is. With auth_player_name set to "Alex", "${auth_player_name}-${other}" becomes
// "Alex-".
QString MinecraftInstance::substituteTokens(const QString &text, const QMap<QString, QString> &tokens)
{
    // The inverted greediness makes ".+" stop at the nearest closing brace. "${a}/${b}" therefore
    // gives the two names a and b; a greedy match would take "a}/${b" as one name.
    static const QRegularExpression pattern(QStringLiteral("\\$\\{(.+)\\}"),
                                            QRegularExpression::InvertedGreedinessOption);
    QString result;
    // The end of the last match; the text between it and the next match is copied over unchanged.
    qsizetype copied = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        // A name missing from the map gives an empty string, so unknown tokens vanish rather than
        // reach the game.
        result += tokens.value(match.captured(1));
        copied = match.capturedEnd();
    }
    // The rest after the last match, or the whole text when there was no match.
    result += QStringView(text).mid(copied);
    return result;
}

QStringList MinecraftInstance::gameArguments(std::shared_ptr<AuthSession> session,
                                             std::shared_ptr<MinecraftTarget> target)
{
    const auto profile = m_packProfile->launchProfile();
    if (!profile)
        return {};
    // Split before the tokens are filled in: a game folder or name with spaces then stays one
    // argument instead of falling apart. Doubled spaces in the template leave no empty arguments.
    QStringList arguments = profile->minecraftArguments().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &tweaker : profile->tweakers())
        arguments << QStringLiteral("--tweakClass") << tweaker;
    if (target)
        appendJoinTarget(arguments, *target, *profile);

    QMap<QString, QString> tokens = tokenMap(profile);
    // Without a session its tokens come out empty: "--accessToken ${auth_access_token}" turns into
    // the option followed by an empty argument.
    if (session)
        addSessionTokens(tokens, *session);
    for (QString &argument : arguments)
        argument = substituteTokens(argument, tokens);
    return arguments;
}

QHash<QString, QString> MinecraftInstance::instanceVariables()
{
    QHash<QString, QString> variables;
    variables.insert(QStringLiteral("INST_NAME"), instanceName());
    // The name of the instance's folder, which can differ from the display name in INST_NAME.
    variables.insert(QStringLiteral("INST_ID"), QFileInfo(instanceRoot()).fileName());
    variables.insert(QStringLiteral("INST_DIR"), QDir::toNativeSeparators(QDir(instanceRoot()).absolutePath()));
    variables.insert(QStringLiteral("INST_MC_DIR"), QDir::toNativeSeparators(QDir(gameFolder()).absolutePath()));
    variables.insert(QStringLiteral("INST_JAVA"),
                     QDir::toNativeSeparators(QFileInfo(setting(*this, "JavaPath").toString()).absoluteFilePath()));
    variables.insert(QStringLiteral("INST_JAVA_ARGS"), javaArguments().join(QLatin1Char(' ')));
    variables.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    return variables;
}

// Built in layers, where a later insert replaces an earlier one of the same name: the cleaned
// process environment, then the instance's variables, then the user's. The order of the loops is
// what decides who wins.
QProcessEnvironment MinecraftInstance::launchEnvironment()
{
    QProcessEnvironment environment = JavaUtils::sanitizedProcessEnvironment();
    const auto variables = instanceVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    // The user's own variables win over everything else.
    const QVariantMap custom = Json::parseVariantMap(setting(*this, "Env").toString());
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        environment.insert(it.key(), it.value().toString());
    return environment;
}

// Gives the size as "854x480", or the word "maximized", which is used only for the legacy
// launcher. The standard launcher gets a measured size in pixels even when the window is to be
// maximized.
QString MinecraftInstance::windowParameters()
{
    if (!setting(*this, "LaunchMaximized").toBool())
        return QStringLiteral("%1x%2").arg(setting(*this, "MinecraftWinWidth").toInt())
            .arg(setting(*this, "MinecraftWinHeight").toInt());
    if (legacyLaunchTrait())
        return QStringLiteral("maximized");

    // Only the program's windows know the screen; without them (a tool, no display) it is 0x0.
    const LaunchWindows *windows = LaunchWindows::installed();
    const QSize size = windows ? windows->maximizedGameSize() : QSize(0, 0);
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Without a launch profile the result is an empty script and not an error, so a caller has to tell
// the two apart. An error comes back only for a value with a line break.
Expected<QString> MinecraftInstance::launchScript(std::shared_ptr<AuthSession> session,
                                                  std::shared_ptr<MinecraftTarget> target)
{
    const auto profile = m_packProfile ? m_packProfile->launchProfile() : nullptr;
    if (!profile)
        return QString();

    const BuildInfo &build = BuildInfo::current();
    ScriptWriter script;
    if (!mainClass().isEmpty())
        script.add("mainClass", mainClass());
    if (!profile->appletClass().isEmpty())
        script.add("appletClass", profile->appletClass());
    // The address has precedence over the world, as in appendJoinTarget(), so the script never
    // names both.
    if (target && target->address.isEmpty() && !target->world.isEmpty())
        script.add("worldName", target->world);
    if (target && !target->address.isEmpty()) {
        script.add("serverAddress", target->address);
        script.add("serverPort", QString::number(target->port));
    }
    // No target is passed, because the lines above already carry it under keys of their own;
    // passing it would name it a second time among the parameters. Each argument gets its own
    // line, in order.
    for (const QString &argument : gameArguments(session, nullptr))
        script.add("param", argument);
    script.add("windowTitle", build.displayName + QStringLiteral(": ") + instanceName());
    script.add("windowParams", windowParameters());
    script.add("launcherBrand", build.applicationName);
    script.add("launcherVersion", build.versionText());
    script.add("instanceName", instanceName());
    script.add("instanceIconKey", instanceName());
    // A relative name: buildLaunchTask() saves the icon under it in the game folder, which is also
    // the game's working directory.
    script.add("instanceIconPath", QStringLiteral("icon.png"));
    if (session) {
        script.add("userName", session->playerName);
        script.add("sessionId", session->session);
    }
    for (const QString &trait : profile->traits())
        script.add("traits", trait);
    if (needsOnlineFixes())
        script.add("onlineFixes", QStringLiteral("true"));
    script.add("launcher", legacyLaunchTrait() ? QStringLiteral("legacy") : QStringLiteral("standard"));

    // Checked once, after all lines were tried. If the instance name holds a line break and no
    // game argument uses it, "windowTitle" is the key reported, being the first line with that
    // name.
    if (!script.refusedKey().isEmpty())
        return Unexpected(tr("The launch value \"%1\" of %2 holds a line break, which the game cannot be given.")
                              .arg(script.refusedKey(), instanceName()));
    return script.text();
}

// Maps each secret to the text shown in its place; buildLaunchTask() hands the map to the launch
// task. Should two secrets be equal, the later insert decides the placeholder.
QMap<QString, QString> MinecraftInstance::censorMap(std::shared_ptr<AuthSession> session) const
{
    QMap<QString, QString> filter;
    if (!session)
        return filter;
    // An empty key would match everywhere and blot out every line.
    const auto add = [&filter](const QString &secret, const QString &placeholder) {
        if (!secret.isEmpty())
            filter.insert(secret, placeholder);
    };
    // A session of just "-" is no secret, and as a key it would replace every hyphen in the log.
    if (session->session != QLatin1String("-"))
        add(session->session, tr("<SESSION ID>"));
    // Likewise "0" as a key would replace every zero.
    if (session->accessToken != QLatin1String("0"))
        add(session->accessToken, tr("<ACCESS TOKEN>"));
    add(session->uuid, tr("<PROFILE ID>"));
    return filter;
}

// An empty model gives no lines at all, not even the label, so callers can append the result
// without a test.
QStringList MinecraftInstance::describeResourceFolder(const QString &label, const ResourceFolderModel &model) const
{
    QList<Resource *> resources = model.listResources();
    if (resources.isEmpty())
        return {};

    QCollator collator;
    // Sorts the local list only; the model keeps its own order. The collator compares by the rules
    // of the locale instead of by character codes.
    std::sort(resources.begin(), resources.end(), [&collator](const Resource *left, const Resource *right) {
        return collator.compare(left->fileinfo().completeBaseName(), right->fileinfo().completeBaseName()) < 0;
    });
    QStringList lines{label + QLatin1Char(':')};
    for (const Resource *resource : resources) {
        // Only the last suffix is cut: "lib-1.2.jar" is shown as "lib-1.2".
        const QString name = resource->fileinfo().completeBaseName();
        lines << (resource->enabled() ? QStringLiteral("  [✔] ") + name
                                      : QStringLiteral("  [✘] ") + name + QStringLiteral(" (disabled)"));
    }
    lines << QString();
    return lines;
}

// Keeps the profile's order instead of sorting. The file name follows in brackets only where it
// differs from the display name, as in "Foo (foo.jar)".
QStringList MinecraftInstance::describeJarMods(const LaunchProfile &profile) const
{
    if (profile.jarMods().isEmpty())
        return {};
    QStringList lines{QStringLiteral("Jar Mods:")};
    for (const Library::Ptr &library : profile.jarMods()) {
        const QString fileName = library->storageFileName(launchPlatform());
        const QString displayName = library->displayName.isEmpty() ? fileName : library->displayName;
        lines << (displayName == fileName ? QStringLiteral("  ") + fileName
                                          : QStringLiteral("  %1 (%2)").arg(displayName, fileName));
    }
    lines << QString();
    return lines;
}

// The session is left unnamed because nothing here reads it. Blocks that need the launch profile
// are skipped when there is none, while the main class line then stays empty.
QStringList MinecraftInstance::detailedDescription(std::shared_ptr<AuthSession>, std::shared_ptr<MinecraftTarget> target)
{
    QStringList lines{QStringLiteral("Components:")};
    for (int row = 0; row < m_packProfile->rowCount(); ++row) {
        const auto component = m_packProfile->componentAt(row);
        lines << QStringLiteral("  %1) %2 (%3) %4").arg(QString::number(row + 1), component->name(), component->uid(),
                                                         component->cachedVersion);
    }
    lines << QString();
    lines << QStringLiteral("Launcher: ") + (legacyLaunchTrait() ? QStringLiteral("legacy") : QStringLiteral("standard"));
    const auto profile = m_packProfile->launchProfile();
    lines << QStringLiteral("Main class: ") + (profile ? profile->mainClass() : QString()) << QString();

    lines += describeResourceFolder(QStringLiteral("Mods"), *modsModel());
    lines += describeResourceFolder(QStringLiteral("Core Mods"), *coreModsModel());
    if (profile)
        lines += describeJarMods(*profile);
    if (const auto traits = profileTraits(); !traits.isEmpty())
        lines += indented(QStringLiteral("Traits:"), traits.values());

    // Remembers the length so that the closing empty line is added only if a library line was
    // written.
    const qsizetype before = lines.size();
    for (const auto &[name, property] : nativeLibraries)
        if (librarySetting(*this, "UseNative%1", name).toBool())
            lines << QStringLiteral("Using system %1.").arg(QLatin1String(name));
    if (lines.size() > before)
        lines << QString();

    if (profile) {
        QStringList jars, nativeJars;
        profile->collectLaunchFiles(launchPlatform(), jars, nativeJars, librariesFolder(), binFolder(), true);
        lines += indented(QStringLiteral("Libraries:"), jars);
        lines += indented(QStringLiteral("Native libraries:"), nativeJars);
    }
    lines += indented(QStringLiteral("Natives path:"), {nativesFolder()});
    // The null session keeps its values out of this text: the arguments that name them are printed
    // with empty values. The target is passed here, unlike in launchScript(), so the join
    // arguments are visible.
    lines += indented(QStringLiteral("Minecraft arguments:"), {gameArguments(nullptr, target).join(QLatin1Char(' '))});

    // Unlike windowParameters(), this does not measure the screen and only says that the maximum
    // is wanted.
    if (setting(*this, "LaunchMaximized").toBool())
        lines << QStringLiteral("Window size: max (if available)");
    else
        lines << QStringLiteral("Window size: %1 x %2").arg(setting(*this, "MinecraftWinWidth").toInt())
                     .arg(setting(*this, "MinecraftWinHeight").toInt());
    lines << QString();

    const QVariantMap custom = Json::parseVariantMap(setting(*this, "Env").toString());
    if (!custom.isEmpty()) {
        QStringList entries;
        for (auto it = custom.cbegin(); it != custom.cend(); ++it)
            entries << it.key() + QLatin1Char('=') + it.value().toString();
        lines += indented(QStringLiteral("Custom environment variables:"), entries);
    }
    return lines;
}
