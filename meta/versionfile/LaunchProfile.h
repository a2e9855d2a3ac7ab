#pragma once

#include "meta/versionfile/AgentEntry.h"
#include "meta/versionfile/LaunchPlatform.h"
#include "meta/versionfile/libraries/Library.h"
#include "meta/versionfile/MojangAssetIndexInfo.h"
#include "meta/versionfile/ProblemProvider.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Everything a launch needs, merged from the enabled components' version files in list order:
// later files override single values, extend lists and may upgrade a library, never downgrade
// it. Not stored; rebuilt after every change of the component list.
class LaunchProfile : public ProblemProvider {
public:
    ~LaunchProfile() override;

    // Problems stay with the version files; the profile keeps only the worst severity.
    QList<PatchProblem> problems() const override;
    ProblemSeverity problemSeverity() const override;

    // Applying version files (VersionFile::applyToProfile). A single value is replaced only by
    // a non-empty one.
    void applyMinecraftVersion(const QString &version);
    void applyMinecraftVersionType(const QString &type);
    void applyMinecraftAssets(const MojangAssetIndexInfo::Ptr &assets);
    void applyMainJar(const Library::Ptr &jar);
    void applyMainClass(const QString &mainClass);
    void applyAppletClass(const QString &appletClass);
    void applyMinecraftArguments(const QString &arguments);
    void applyAddJvmArguments(const QStringList &arguments);
    // An entry applied again moves to the end.
    void mergeTweakers(const QStringList &tweakers);
    void applyJarMods(const QList<Library::Ptr> &jarMods);
    // By name; a mod replaces one of the same name only with a greater version.
    void mergeMods(const QList<Library::Ptr> &mods);
    void applyTraits(const QSet<QString> &traits);
    void applyCompatibleJavaMajors(const QList<qint32> &majors);
    void applyCompatibleJavaName(const QString &name);
    // An applicable library joins the native or class-path list by name; one of the same name
    // is replaced only by a greater version.
    void mergeLibrary(const Library::Ptr &library, const LaunchPlatform &platform);
    // Applicable maven files that are not native, appended without merging.
    void applyMavenFile(const Library::Ptr &mavenFile, const LaunchPlatform &platform);
    void applyAgent(const AgentEntry &agent, const LaunchPlatform &platform);
    void applyProblemSeverity(ProblemSeverity severity);

    const QString &gameVersion() const { return m_gameVersion; }
    const QString &gameVersionType() const { return m_gameVersionType; }
    const MojangAssetIndexInfo::Ptr &assets() const { return m_assets; }
    // The game's asset index, or a fresh "legacy" record when no game version file gave one.
    MojangAssetIndexInfo::Ptr assetIndex() const;
    const QString &minecraftArguments() const { return m_minecraftArguments; }
    const QStringList &jvmArgs() const { return m_jvmArgs; }
    const QStringList &tweakers() const { return m_tweakers; }
    const QString &mainClass() const { return m_mainClass; }
    const QString &appletClass() const { return m_appletClass; }
    const QList<Library::Ptr> &libraries() const { return m_libraries.items; }
    const QList<Library::Ptr> &mavenFiles() const { return m_mavenFiles; }
    const QList<AgentEntry> &agents() const { return m_agents; }
    const Library::Ptr &mainJar() const { return m_mainJar; }
    const QList<Library::Ptr> &nativeLibraries() const { return m_nativeLibraries.items; }
    const QSet<QString> &traits() const { return m_traits; }
    bool hasTrait(const QString &trait) const;
    const QList<Library::Ptr> &jarMods() const { return m_jarMods; }
    const QList<Library::Ptr> &mods() const { return m_mods.items; }
    const QList<qint32> &compatibleJavaMajors() const { return m_compatibleJavaMajors; }
    const QString &compatibleJavaName() const { return m_compatibleJavaName; }

    // Fills jars (class path, the main jar last) and nativeJars with absolute paths. With jar
    // mods and useModdedJar the main jar is "minecraft.jar" in tempPath, the jar the launch
    // builds; the check for present files passes false to check the main jar's own file.
    // overridePath is where local libraries are looked for.
    void collectLaunchFiles(const LaunchPlatform &platform, QStringList &jars, QStringList &nativeJars,
                            const QString &overridePath, const QString &tempPath, bool useModdedJar) const;

private:
    // A list of libraries with their index by name (group, artifact and classifier), so
    // merging thousands of libraries stays linear.
    struct NamedLibraries {
        QList<Library::Ptr> items;
        // Position of the one entry of a name; -1 once a name is held more than once.
        QHash<QString, qsizetype> positions;

        // The one entry of the library's name, or -1 when there is none or several.
        qsizetype indexOfLibrary(const Library &library) const;
        void append(const Library::Ptr &library);
    };

    static void mergeByVersion(NamedLibraries &list, const Library::Ptr &copy);

    QString m_gameVersion;
    QString m_gameVersionType;
    MojangAssetIndexInfo::Ptr m_assets;
    QString m_minecraftArguments;
    QStringList m_jvmArgs;
    QStringList m_tweakers;
    QString m_mainClass;
    QString m_appletClass;
    NamedLibraries m_libraries;
    QList<Library::Ptr> m_mavenFiles;
    QList<AgentEntry> m_agents;
    Library::Ptr m_mainJar;
    NamedLibraries m_nativeLibraries;
    QSet<QString> m_traits;
    QList<Library::Ptr> m_jarMods;
    NamedLibraries m_mods;
    QList<qint32> m_compatibleJavaMajors;
    QString m_compatibleJavaName;
    ProblemSeverity m_problemSeverity = ProblemSeverity::None;
};
