/*
 * Merges version files, applied one after another, into a single launch description, then turns it
 * into the jar lists for a platform. Single values are overwritten by non-empty ones, plain lists
 * grow, and libraries and mods go through one shared merge by name and version. That merge relies
 * on a name index kept beside the items, so entries must be added through the index's own append.
 * Because later calls win, the order in which version files are applied decides the result.
 */
#include "meta/versionfile/LaunchProfile.h"

#include "core/text/Version.h"

#include <QDir>

namespace {

// The version is left out, so two versions of one library share a key. The colons keep the parts
// apart: "a" with "bc" gives "a:bc:", while "ab" with "c" gives "ab:c:".
QString libraryKey(const MavenCoordinate &name)
{
    QString key;
    key.reserve(name.groupId().size() + name.artifactId().size() + name.classifier().size() + 2);
    key += name.groupId();
    key += QLatin1Char(':');
    key += name.artifactId();
    key += QLatin1Char(':');
    key += name.classifier();
    return key;
}

} // namespace

LaunchProfile::~LaunchProfile() = default;

QList<PatchProblem> LaunchProfile::problems() const
{
    return {};
}

ProblemSeverity LaunchProfile::problemSeverity() const
{
    return m_problemSeverity;
}

void LaunchProfile::applyMinecraftVersion(const QString &version)
{
    if (!version.isEmpty())
        m_gameVersion = version;
}

void LaunchProfile::applyMinecraftVersionType(const QString &type)
{
    if (!type.isEmpty())
        m_gameVersionType = type;
}

void LaunchProfile::applyMinecraftAssets(const MojangAssetIndexInfo::Ptr &assets)
{
    if (assets)
        m_assets = assets;
}

void LaunchProfile::applyMainJar(const Library::Ptr &jar)
{
    if (jar)
        m_mainJar = jar;
}

void LaunchProfile::applyMainClass(const QString &mainClass)
{
    if (!mainClass.isEmpty())
        m_mainClass = mainClass;
}

void LaunchProfile::applyAppletClass(const QString &appletClass)
{
    if (!appletClass.isEmpty())
        m_appletClass = appletClass;
}

void LaunchProfile::applyMinecraftArguments(const QString &arguments)
{
    if (!arguments.isEmpty())
        m_minecraftArguments = arguments;
}

void LaunchProfile::applyAddJvmArguments(const QStringList &arguments)
{
    m_jvmArgs.append(arguments);
}

// Old copies of the incoming entries are removed first, then the whole list is appended: [a, b, c]
// merged with [b, d] becomes [a, c, b, d].
void LaunchProfile::mergeTweakers(const QStringList &tweakers)
{
    if (tweakers.isEmpty())
        return;
    const QSet<QString> incoming(tweakers.cbegin(), tweakers.cend());
    m_tweakers.removeIf([&incoming](const QString &tweaker) { return incoming.contains(tweaker); });
    m_tweakers.append(tweakers);
}

void LaunchProfile::applyJarMods(const QList<Library::Ptr> &jarMods)
{
    m_jarMods.append(jarMods);
}

void LaunchProfile::mergeMods(const QList<Library::Ptr> &mods)
{
    for (const Library::Ptr &mod : mods)
        mergeByVersion(m_mods, Library::launchCopy(*mod));
}

void LaunchProfile::applyTraits(const QSet<QString> &traits)
{
    m_traits.unite(traits);
}

void LaunchProfile::applyCompatibleJavaMajors(const QList<qint32> &majors)
{
    m_compatibleJavaMajors.append(majors);
}

void LaunchProfile::applyCompatibleJavaName(const QString &name)
{
    if (!name.isEmpty())
        m_compatibleJavaName = name;
}

void LaunchProfile::mergeLibrary(const Library::Ptr &library, const LaunchPlatform &platform)
{
    if (!library->isApplicable(platform))
        return;
    // Native and class-path libraries are merged in separate lists, so one never replaces the
    // other even under the same name.
    mergeByVersion(library->hasNatives() ? m_nativeLibraries : m_libraries, Library::launchCopy(*library));
}

// With 1.2 held, 1.3 takes its place, while 1.1 or another 1.2 is dropped. The replacement keeps
// the old entry's place in the list, and since the key has no version, the index stays right
// without an update.
void LaunchProfile::mergeByVersion(NamedLibraries &list, const Library::Ptr &copy)
{
    const qsizetype index = list.indexOfLibrary(*copy);
    if (index < 0) {
        list.append(copy);
        return;
    }
    // A later component may upgrade a library but never downgrade it.
    const Library::Ptr &existing = list.items.at(index);
    if (Version(copy->name.version()) > Version(existing->name.version()))
        list.items[index] = copy;
}

void LaunchProfile::applyMavenFile(const Library::Ptr &mavenFile, const LaunchPlatform &platform)
{
    if (mavenFile->isApplicable(platform) && !mavenFile->hasNatives())
        m_mavenFiles.append(Library::launchCopy(*mavenFile));
}

void LaunchProfile::applyAgent(const AgentEntry &agent, const LaunchPlatform &platform)
{
    if (agent.library->isApplicable(platform) && !agent.library->hasNatives())
        m_agents.append(agent);
}

void LaunchProfile::applyProblemSeverity(ProblemSeverity severity)
{
    // Relies on the enum's numeric order: a Warning applied after an Error changes nothing.
    if (severity > m_problemSeverity)
        m_problemSeverity = severity;
}

MojangAssetIndexInfo::Ptr LaunchProfile::assetIndex() const
{
    // The fallback is not stored, so assets() stays null and each call without an index makes a
    // new record.
    return m_assets ? m_assets : MojangAssetIndexInfo::fromId(QStringLiteral("legacy"));
}

bool LaunchProfile::hasTrait(const QString &trait) const
{
    return m_traits.contains(trait);
}

void LaunchProfile::collectLaunchFiles(const LaunchPlatform &platform, QStringList &jars,
                                       QStringList &nativeJars, const QString &overridePath,
                                       const QString &tempPath, bool useModdedJar) const
{
    jars.clear();
    nativeJars.clear();
    // Architecture-specific natives are gathered apart, because only the set matching the Java
    // architecture may join nativeJars at the end.
    QStringList natives32;
    QStringList natives64;
    const QString dataFolder = QDir::currentPath();
    const auto collect = [&](const Library &library) {
        library.collectFiles(platform, jars, nativeJars, natives32, natives64, overridePath, dataFolder);
    };
    for (const Library::Ptr &library : m_libraries.items)
        collect(*library);
    // The main jar comes after every library; with jar mods the launch runs the jar it built.
    if (m_mainJar && !m_jarMods.isEmpty() && useModdedJar)
        jars.append(QDir(tempPath).absoluteFilePath(QStringLiteral("minecraft.jar")));
    else if (m_mainJar)
        collect(*m_mainJar);
    for (const Library::Ptr &library : m_nativeLibraries.items)
        collect(*library);
    // Any architecture text other than "32" or "64" adds neither set.
    if (platform.javaArchitecture == QLatin1String("32"))
        nativeJars.append(natives32);
    else if (platform.javaArchitecture == QLatin1String("64"))
        nativeJars.append(natives64);
}

qsizetype LaunchProfile::NamedLibraries::indexOfLibrary(const Library &library) const
{
    return positions.value(libraryKey(library.name), -1);
}

void LaunchProfile::NamedLibraries::append(const Library::Ptr &library)
{
    const QString key = libraryKey(library->name);
    const auto found = positions.find(key);
    // The size before the append is the index the new item will get, so the position is recorded
    // first: with three items held, the fourth is stored as 3.
    if (found == positions.end())
        positions.insert(key, items.size());
    else
        *found = -1;
    items.append(library);
}
