/*
 * Checks component uids and copies one version file's contributions onto a launch profile, leaving
 * all rules about overriding and merging to the profile.
 */
#include "meta/versionfile/VersionFile.h"

#include "meta/versionfile/LaunchProfile.h"

#include <QRegularExpression>

VersionFile::~VersionFile() = default;

bool VersionFile::isValidUid(const QString &uid)
{
    // The pattern must match the whole text: "net.minecraft" passes, while an empty text, "a..b",
    // ".a" and "a/b" fail. It is compiled once, on the first call.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9-_]+(?:\\.[a-zA-Z0-9-_]+)*")));
    return pattern.match(uid).hasMatch();
}

void VersionFile::applyToProfile(LaunchProfile &profile, const LaunchPlatform &platform) const
{
    // Only the game's own file says which game version and assets the launch uses.
    if (uid == QLatin1String("net.minecraft")) {
        profile.applyMinecraftVersion(gameVersion);
        profile.applyMinecraftVersionType(type);
        profile.applyMinecraftAssets(assetIndex);
    }
    // Null or empty values may be passed here, since the profile then keeps what an earlier file
    // set.
    profile.applyMainJar(mainJar);
    profile.applyMainClass(mainClass);
    profile.applyAppletClass(appletClass);
    profile.applyMinecraftArguments(minecraftArguments);
    profile.applyAddJvmArguments(jvmArgs);
    profile.mergeTweakers(tweakers);
    profile.applyJarMods(jarMods);
    profile.mergeMods(mods);
    profile.applyTraits(traits);
    profile.applyCompatibleJavaMajors(compatibleJavaMajors);
    profile.applyCompatibleJavaName(compatibleJavaName);
    for (const Library::Ptr &library : libraries)
        profile.mergeLibrary(library, platform);
    for (const Library::Ptr &mavenFile : mavenFiles)
        profile.applyMavenFile(mavenFile, platform);
    for (const AgentEntry &agent : agents)
        profile.applyAgent(agent, platform);
    // The severity is read at this moment; a problem added to the file later does not reach this
    // profile.
    profile.applyProblemSeverity(problemSeverity());
}
