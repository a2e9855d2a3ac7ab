#pragma once

#include "core/tasks/SequentialTask.h"
#include "core/text/Version.h"
#include "minecraft/modindex/ModIndex.h"
#include "modplatform/updates/PackDependency.h"
#include "modplatform/ResourceAPI.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class MinecraftInstance;
class ResourceFolderModel;
namespace Packwiz::V1 {
struct Mod;
}

// Finds, level by level, the required dependencies of chosen versions that are neither
// installed nor chosen already, and picks for each a version fitting the instance's game version
// and loaders. Each dependency is looked up once; a chain deeper than twenty levels (a cycle
// among versions the platform reports as different) is cut with a warning. A lookup that fails
// drops its dependency with a warning and the rest go on. GUI thread.
class GetModDependenciesTask : public SequentialTask {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<GetModDependenciesTask>;
    using PackDependency = ::PackDependency;

    struct RequirementInfo {
        bool maybeInstalled = false;
        QStringList requiredBy;           // project names
        QStringList requiredByVersionIds; // version ids as text
    };

    // What is already there: the instance's game version and loaders, the target folder's file
    // names and every metadata record of the instance's resources.
    struct Installed {
        Version gameVersion;
        ModPlatform::ModLoaderTypes loaderTypes;
        QStringList fileNames;
        QList<std::shared_ptr<Packwiz::V1::Mod>> metadata;
    };

    GetModDependenciesTask(MinecraftInstance *instance, ResourceFolderModel *folder,
                           QList<PackDependency::Ptr> selected);
    GetModDependenciesTask(Installed installed, QList<PackDependency::Ptr> selected);
    ~GetModDependenciesTask() override;

    static Installed installedIn(MinecraftInstance *instance, ResourceFolderModel *folder);

    // After success: the dependencies to download.
    QList<PackDependency::Ptr> getDependencies() const { return m_packDependencies; }
    // For each project id: which chosen projects require it, and whether a file of a similar
    // name is installed.
    QHash<QString, RequirementInfo> requiredByMap();

    // Whether two file names differ only in separators, spacing and case (and with ignoreDigits,
    // in digits).
    static bool looselyEqual(const QString &a, const QString &b, bool ignoreDigits);

protected slots:
    // A failed lookup has dropped its record already; the resolution goes on without it.
    void subTaskFailed(Task::Ptr task, const QString &msg) override;

protected:
    Task::Ptr prepareDependencyTask(const ModPlatform::Dependency &dependency,
                                    ModPlatform::ResourceProvider providerName, int level);
    QList<ModPlatform::Dependency> getDependenciesForVersion(const ModPlatform::IndexedVersion &version,
                                                             ModPlatform::ResourceProvider providerName);
    void prepare();
    Task::Ptr getProjectInfoTask(const PackDependency::Ptr &pDep);
    ModPlatform::Dependency getOverride(const ModPlatform::Dependency &dependency,
                                        ModPlatform::ResourceProvider providerName) const;
    void removePack(const PackDependency::Ptr &pDep);
    bool isLocalyInstalled(const PackDependency::Ptr &pDep) const;
    bool maybeInstalled(const PackDependency::Ptr &pDep) const;

private:
    struct Override {
        QString quilt;
        QString fabric;
        QString name;
        ModPlatform::ResourceProvider provider;
    };
    static const QList<Override> &overrides();

    void versionFound(const PackDependency::Ptr &pDep, ModPlatform::ResourceProvider providerName, int level,
                      const ModPlatform::IndexedVersion &version);
    const ResourceAPI &api(ModPlatform::ResourceProvider provider) const;
    // Whether the dependency is held already by a chosen, installed, found or asked-for record.
    bool isKnown(const ModPlatform::Dependency &dependency, ModPlatform::ResourceProvider provider,
                 const QList<ModPlatform::Dependency> &found) const;
    static QString lookupKey(const ModPlatform::Dependency &dependency, ModPlatform::ResourceProvider provider);

    QList<PackDependency::Ptr> m_packDependencies;
    QList<std::shared_ptr<Packwiz::V1::Mod>> m_installedMetadata;
    QList<PackDependency::Ptr> m_selected;
    QStringList m_installedFileNames;
    Version m_gameVersion;
    ModPlatform::ModLoaderTypes m_loaderTypes;
    QSet<QString> m_lookedUp; // every dependency asked for, so none is asked twice
    std::unique_ptr<ResourceAPI> m_modrinthApi;
    std::unique_ptr<ResourceAPI> m_flameApi;
};
