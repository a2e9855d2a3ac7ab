/*
 * Finds the further projects that the selected versions require, and what those require in turn.
 * Construction queues the lookups for the direct dependencies; each version answer then reaches
 * versionFound, which keeps, swaps or drops the record and queues the next level, so the queue
 * grows while the task runs. A record enters m_packDependencies as soon as its lookup is prepared,
 * and one that turns out unusable has to leave through removePack, because what remains there is
 * the result. m_lookedUp also remembers dropped lookups, which is what stops circular dependencies
 * from being followed forever.
 */
#include "modplatform/updates/GetModDependenciesTask.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "minecraft/modindex/Packwiz.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// The level given to direct dependencies; each step down takes one off. Records found at levels 20
// to 1 can stay, and one reaching 0 is dropped.
constexpr int selectionLevel = 20;

using ModPlatform::DependencyKind;
using ModPlatform::ResourceProvider;

// Two unset ids also compare as equal, since both turn into empty text.
bool sameId(const QVariant &a, const QVariant &b)
{
    // CurseForge ids come as numbers from one reader and as text from another.
    return a.toString() == b.toString();
}

// True for a Modrinth dependency that names only a version. Its project is unknown until the
// version is fetched, so until then the version id has to identify it.
bool matchesByVersion(const ModPlatform::Dependency &dependency, ResourceProvider provider)
{
    return provider == ResourceProvider::MODRINTH && dependency.projectId.toString().isEmpty();
}

} // namespace

GetModDependenciesTask::GetModDependenciesTask(MinecraftInstance *instance, ResourceFolderModel *folder,
                                               QList<PackDependency::Ptr> selected)
    : GetModDependenciesTask(installedIn(instance, folder), std::move(selected))
{
}

GetModDependenciesTask::GetModDependenciesTask(Installed installed, QList<PackDependency::Ptr> selected)
    : SequentialTask(tr("Get dependencies")),
      m_installedMetadata(std::move(installed.metadata)),
      m_selected(std::move(selected)),
      m_installedFileNames(std::move(installed.fileNames)),
      m_gameVersion(std::move(installed.gameVersion)),
      m_loaderTypes(installed.loaderTypes),
      m_modrinthApi(std::make_unique<ModrinthAPI>()),
      m_flameApi(std::make_unique<FlameAPI>())
{
    // Has to come after the initialisers: preparing the lookups already uses the API objects and
    // the installed data. The sub-tasks are only queued here.
    prepare();
}

// The queries hold the API objects: they must not outlive them.
GetModDependenciesTask::~GetModDependenciesTask()
{
    // A running task is stopped before its queue is emptied. Both have to happen in this body,
    // because the API objects are destroyed as soon as it ends.
    if (isRunning())
        abort();
    clear();
}

GetModDependenciesTask::Installed GetModDependenciesTask::installedIn(MinecraftInstance *instance,
                                                                      ResourceFolderModel *folder)
{
    Installed installed;
    // Without an instance the result is empty: no game version, no loaders and nothing installed.
    if (!instance)
        return installed;
    if (PackProfile *profile = instance->packProfile()) {
        installed.gameVersion = Version(profile->versionOfComponent(QStringLiteral("net.minecraft")));
        // No known loader gives empty flags, which prepare takes as no restriction.
        installed.loaderTypes = profile->compatibleLoaderFlags().value_or(ModPlatform::ModLoaderTypes());
    }
    if (folder)
        for (const Resource *resource : folder->listResources()) {
            // File names are taken even from resources without metadata, so that a file the user
            // added by hand can still be recognised by its name.
            installed.fileNames << resource->fileinfo().fileName();
            if (resource->metadata())
                installed.metadata << resource->metadata();
        }
    // Metadata is gathered from all resource models of the instance, so a dependency counts as
    // installed wherever it lies. An entry may appear twice if the folder is one of these models;
    // that does no harm, as the list is only searched.
    for (ResourceFolderModel *model : instance->allResourceModels()) {
        if (!model)
            continue;
        for (const Resource *resource : model->listResources())
            if (resource->metadata())
                installed.metadata << resource->metadata();
    }
    return installed;
}

// Pairs of projects that replace each other between Quilt and Fabric, kept per platform because
// the ids differ. getOverride uses the pairs in both directions, versionFound only to go back from
// Quilt to Fabric.
const QList<GetModDependenciesTask::Override> &GetModDependenciesTask::overrides()
{
    static const QList<Override> table{
        {"634179", "306612", "API", ResourceProvider::FLAME},
        {"720410", "308769", "KotlinLibraries", ResourceProvider::FLAME},
        {"qvIfYCYJ", "P7dR8mSH", "API", ResourceProvider::MODRINTH},
        {"lwVhp9o5", "Ha28R6CL", "KotlinLibraries", ResourceProvider::MODRINTH},
    };
    return table;
}

const ResourceAPI &GetModDependenciesTask::api(ResourceProvider provider) const
{
    return provider == ResourceProvider::FLAME ? *m_flameApi : *m_modrinthApi;
}

void GetModDependenciesTask::prepare()
{
    for (const PackDependency::Ptr &sel : std::as_const(m_selected)) {
        // A pack with no version list gives nothing to judge by and passes. Otherwise the game
        // version must be listed exactly: "1.20" does not cover "1.20.1".
        const bool gameFits = sel->pack->versions.isEmpty() || sel->version.gameVersions.contains(m_gameVersion.toString());
        // Empty flags on either side mean unknown and pass; otherwise one shared loader is enough.
        const bool loaderFits = !m_loaderTypes || !sel->version.loaders || m_loaderTypes.testAnyFlags(sel->version.loaders);
        // The selection's dependencies are not followed, but it stays in m_selected and still
        // counts as known.
        if (!gameFits || !loaderFits)
            continue;
        // Each prepared lookup is recorded at once, so a dependency shared by two selections is
        // queued for the first and found known for the second.
        for (const ModPlatform::Dependency &dependency : getDependenciesForVersion(sel->version, sel->pack->provider))
            if (Task::Ptr task = prepareDependencyTask(dependency, sel->pack->provider, selectionLevel))
                queueSubtask(task);
    }
}

// The provider number keeps equal ids of two platforms apart, and the middle word keeps a version
// id from being taken for a project id.
QString GetModDependenciesTask::lookupKey(const ModPlatform::Dependency &dependency, ResourceProvider provider)
{
    return matchesByVersion(dependency, provider)
               ? QStringLiteral("%1/version/%2").arg(int(provider)).arg(dependency.versionId)
               : QStringLiteral("%1/project/%2").arg(int(provider)).arg(dependency.projectId.toString());
}

// Tells whether a dependency needs no lookup: it is in the list being collected, selected, already
// recorded, installed, or was looked up before. A dependency that names a project is known by that
// project alone, whatever version is present.
bool GetModDependenciesTask::isKnown(const ModPlatform::Dependency &dep, ResourceProvider provider,
                                     const QList<ModPlatform::Dependency> &found) const
{
    const bool byVersion = matchesByVersion(dep, provider);
    const auto holds = [&](const QVariant &fileId, const QVariant &projectId) {
        return byVersion ? sameId(fileId, dep.versionId) : sameId(projectId, dep.projectId);
    };
    for (const ModPlatform::Dependency &other : found)
        if (byVersion ? other.versionId == dep.versionId : sameId(other.projectId, dep.projectId))
            return true;
    const auto inRecords = [&](const QList<PackDependency::Ptr> &records) {
        return std::any_of(records.cbegin(), records.cend(), [&](const PackDependency::Ptr &record) {
            return record->pack->provider == provider && holds(record->version.fileId, record->pack->projectId);
        });
    };
    if (inRecords(m_selected) || inRecords(m_packDependencies))
        return true;
    for (const auto &metadata : m_installedMetadata)
        if (metadata->provider == provider && holds(metadata->fileId, metadata->projectId))
            return true;
    // Catches lookups whose records were dropped; without this they would be queued again by the
    // next version that requires them.
    return m_lookedUp.contains(lookupKey(dep, provider));
}

QList<ModPlatform::Dependency> GetModDependenciesTask::getDependenciesForVersion(const ModPlatform::IndexedVersion &version,
                                                                               ResourceProvider providerName)
{
    QList<ModPlatform::Dependency> result;
    for (const ModPlatform::Dependency &declared : version.dependencies) {
        if (declared.kind != DependencyKind::REQUIRED)
            continue;
        // The swap comes before the check, so that the project which would really be installed is
        // the one compared with what is already there.
        const ModPlatform::Dependency dependency = getOverride(declared, providerName);
        if (!isKnown(dependency, providerName, result))
            result.append(dependency);
    }
    return result;
}

ModPlatform::Dependency GetModDependenciesTask::getOverride(const ModPlatform::Dependency &dependency,
                                                            ResourceProvider providerName) const
{
    // Quilt decides when both loader flags are set.
    const bool quilt = m_loaderTypes.testFlag(ModPlatform::Quilt);
    if (!quilt && !m_loaderTypes.testFlag(ModPlatform::Fabric))
        return dependency;
    for (const Override &entry : overrides()) {
        if (entry.provider != providerName)
            continue;
        // The version id is left empty because a version pinned by the author belongs to the
        // project being replaced.
        if (dependency.projectId.toString() == (quilt ? entry.fabric : entry.quilt))
            return {quilt ? entry.quilt : entry.fabric, dependency.kind, QString()};
    }
    return dependency;
}

Task::Ptr GetModDependenciesTask::prepareDependencyTask(const ModPlatform::Dependency &dependency,
                                                        ResourceProvider providerName, int level)
{
    // Recorded before any request is sent, so that dependencies examined in the meantime see this
    // one as known.
    m_lookedUp.insert(lookupKey(dependency, providerName));
    auto pDep = std::make_shared<PackDependency>();
    pDep->dependency = dependency;
    pDep->pack = std::make_shared<ModPlatform::IndexedPack>();
    pDep->pack->projectId = dependency.projectId;
    pDep->pack->provider = providerName;
    m_packDependencies.append(pDep);

    const QString projectText = dependency.projectId.toString();
    // The order inside the sequence matters: the project info replaces the record's whole pack, so
    // it has to arrive before versionFound adds a version to it and uses its name in warnings.
    auto sequence = makeShared<SequentialTask>(
        QStringLiteral("DependencyInfo: %1").arg(projectText.isEmpty() ? dependency.versionId : projectText));
    // A dependency known only by its version has no project to ask about yet; versionFound queues
    // this request once the answer names one.
    if (!projectText.isEmpty())
        sequence->queueSubtask(getProjectInfoTask(pDep));

    ResourceAPI::DependencySearchArgs args{dependency, m_gameVersion, m_loaderTypes, true};
    ResourceAPI::ResultHandlers<ModPlatform::IndexedVersion> handlers{
        [this, pDep, providerName, level](ModPlatform::IndexedVersion &version) {
            versionFound(pDep, providerName, level, version);
        },
        [](const QString &reason, int) {
            qCritical().noquote() << QStringLiteral("A network error occurred. Could not load project dependencies:%1")
                                         .arg(reason);
        },
        [] {},
    };
    auto query = api(providerName).getDependencyVersions(args, handlers);
    // Without a query there will be no version, so the record goes. The sequence is still
    // returned, so callers get a task in either case.
    if (!query) {
        removePack(pDep);
        return sequence;
    }
    // The handler above only logs the error; this connection is what takes the record out.
    connect(query.get(), &Task::failed, this, [this, pDep] { removePack(pDep); });
    sequence->queueSubtask(query);
    return sequence;
}

Task::Ptr GetModDependenciesTask::getProjectInfoTask(const PackDependency::Ptr &pDep)
{
    auto info = api(pDep->pack->provider).projectInfoTask(pDep->pack->projectId.toString(), false, true);
    // The data is copied into the existing pack, so those already holding a pointer to it see the
    // result.
    connect(info.job.get(), &Task::succeeded, this, [pDep, pack = info.pack] {
        if (pack)
            *pDep->pack = *pack;
    });
    connect(info.job.get(), &Task::failed, this, [this, pDep] { removePack(pDep); });
    return info.job;
}

void GetModDependenciesTask::versionFound(const PackDependency::Ptr &pDep, ResourceProvider providerName, int level,
                                          const ModPlatform::IndexedVersion &version)
{
    pDep->version = version;
    // An invalid project id is how an answer without a fitting version shows itself.
    if (!version.projectId.isValid()) {
        // Nothing fits; in a Quilt instance the Fabric library of the table may still do.
        if (m_loaderTypes.testFlag(ModPlatform::Quilt)) {
            for (const Override &entry : overrides())
                if (entry.provider == providerName && pDep->dependency.projectId.toString() == entry.quilt) {
                    removePack(pDep);
                    const ModPlatform::Dependency fabric{entry.fabric, pDep->dependency.kind, QString()};
                    // The level stays the same, because the Fabric project takes this one's place
                    // and is no step further down. If it was looked up before, dropping this
                    // record is enough.
                    if (!m_lookedUp.contains(lookupKey(fabric, providerName)))
                        queueSubtask(prepareDependencyTask(fabric, providerName, level));
                    return;
                }
        }
        removePack(pDep);
        return;
    }
    // A version that cannot be downloaded is of no use in the result, so the user is told instead.
    // The project id stands in when the name is not known.
    if (version.downloadUrl.isEmpty()) {
        removePack(pDep);
        const QString name = pDep->pack->name.isEmpty() ? pDep->pack->projectId.toString() : pDep->pack->name;
        addWarning(providerName == ResourceProvider::FLAME
                       ? tr("The dependency %1 is left out: its author does not let other programs download it. "
                            "Download it from CurseForge's website by hand.")
                             .arg(name)
                       : tr("The dependency %1 is left out: it has no file to download.").arg(name));
        return;
    }
    // Marked before it is appended, so that the copy in the pack's list carries the mark too.
    pDep->version.isSelected = true;
    pDep->pack->versions.append(pDep->version);
    pDep->pack->versionsLoaded = true;

    if (level <= 0) {
        removePack(pDep);
        qWarning() << "Dependency cycle exceeded";
        addWarning(tr("The dependencies of %1 go deeper than %2 levels; the ones below were left out.")
                       .arg(pDep->pack->name.isEmpty() ? pDep->pack->projectId.toString() : pDep->pack->name)
                       .arg(selectionLevel));
        return;
    }

    // A dependency given only by version reveals its project here, so the Quilt and Fabric swap
    // that getOverride could not make earlier is tried now.
    if (pDep->dependency.projectId.toString().isEmpty() && !version.projectId.toString().isEmpty()) {
        pDep->pack->projectId = version.projectId;
        const ModPlatform::Dependency named{version.projectId, pDep->dependency.kind, QString()};
        const ModPlatform::Dependency replaced = getOverride(named, providerName);
        if (!sameId(replaced.projectId, named.projectId)) {
            removePack(pDep);
            if (!m_lookedUp.contains(lookupKey(replaced, providerName)))
                queueSubtask(prepareDependencyTask(replaced, providerName, level));
            return;
        }
        // The lookup was stored under the version id; adding the project's key keeps a later
        // dependency that names the project from starting a second one.
        m_lookedUp.insert(lookupKey(named, providerName));
        queueSubtask(getProjectInfoTask(pDep));
    }

    // An installed file ends this branch: its own dependencies are not followed either.
    if (isLocalyInstalled(pDep)) {
        removePack(pDep);
        return;
    }
    // The list is complete before the first lookup is queued. One level less is passed on, which
    // bounds the depth even if new projects keep turning up.
    for (const ModPlatform::Dependency &dependency : getDependenciesForVersion(pDep->version, providerName))
        queueSubtask(prepareDependencyTask(dependency, providerName, level - 1));
}

// Calling this again for the same record does nothing, so several failure handlers may share it.
void GetModDependenciesTask::removePack(const PackDependency::Ptr &pDep)
{
    // Only this record goes: records of other dependencies that still lack a project id stay.
    m_packDependencies.removeAll(pDep);
}

// One failed lookup costs only that dependency: it becomes a warning, and the task is taken out of
// m_failed so that it does not count against the whole run.
void GetModDependenciesTask::subTaskFailed(Task::Ptr task, const QString &msg)
{
    qWarning().noquote() << msg;
    addWarning(tr("A dependency could not be looked up and was left out: %1").arg(msg));
    // Kept as the key for the removal below, since the pointer itself is moved away first.
    Task *failed = task.get();
    subTaskFinished(std::move(task), TaskStepState::Failed);
    m_failed.remove(failed);
}

// Compares file names by their words: "Fabric_API-1.2.jar" and "fabric-api-1.2.jar" both become
// "fabric api 1 2 jar". With ignoreDigits, "sodium-0.5.3.jar" and "sodium-0.5.11.jar" both become
// "sodium jar".
bool GetModDependenciesTask::looselyEqual(const QString &a, const QString &b, bool ignoreDigits)
{
    static const QRegularExpression separators(QStringLiteral("[-+._]"));
    static const QRegularExpression digits(QStringLiteral("[0-9]"));
    const auto loose = [ignoreDigits](QString text) {
        text = text.toLower().replace(separators, QStringLiteral(" "));
        if (ignoreDigits)
            text.replace(digits, QStringLiteral(" "));
        // Collapses runs of spaces, so the number of separators or removed digits makes no
        // difference.
        return text.simplified();
    };
    return loose(a).compare(loose(b), Qt::CaseInsensitive) == 0;
}

bool GetModDependenciesTask::isLocalyInstalled(const PackDependency::Ptr &pDep) const
{
    const QString &fileName = pDep->version.fileName;
    // A version without a file name counts as installed, which makes versionFound drop it.
    if (fileName.isEmpty())
        return true;
    const auto matches = [&fileName](const QString &other) {
        // Digits count here, so another version of the same file is no match.
        return !other.isEmpty() && looselyEqual(other, fileName, false);
    };
    for (const PackDependency::Ptr &sel : m_selected)
        if (matches(sel->version.fileName))
            return true;
    if (std::any_of(m_installedFileNames.cbegin(), m_installedFileNames.cend(), matches))
        return true;
    // The record being checked is in this list itself; comparing project ids keeps it from
    // matching its own file.
    for (const PackDependency::Ptr &other : m_packDependencies)
        if (!sameId(other->pack->projectId, pDep->pack->projectId) && matches(other->version.fileName))
            return true;
    return false;
}

// A weaker test than isLocalyInstalled: digits are ignored, so another version of an installed
// file matches. It only sets a hint in requiredByMap and drops nothing.
bool GetModDependenciesTask::maybeInstalled(const PackDependency::Ptr &pDep) const
{
    const QString &fileName = pDep->version.fileName;
    return std::any_of(m_installedFileNames.cbegin(), m_installedFileNames.cend(), [&fileName](const QString &name) {
        return !name.isEmpty() && looselyEqual(name, fileName, true);
    });
}

QHash<QString, GetModDependenciesTask::RequirementInfo> GetModDependenciesTask::requiredByMap()
{
    QHash<QString, RequirementInfo> map;
    // Selected and found records are taken together, since either kind can require the other.
    const QList<PackDependency::Ptr> all = m_selected + m_packDependencies;
    for (const PackDependency::Ptr &required : all) {
        RequirementInfo info;
        info.maybeInstalled = maybeInstalled(required);
        for (const PackDependency::Ptr &requirer : all) {
            // Ids of different platforms cannot be compared.
            if (requirer->pack->provider != required->pack->provider)
                continue;
            const bool needed = std::any_of(
                requirer->version.dependencies.cbegin(), requirer->version.dependencies.cend(),
                [&](const ModPlatform::Dependency &dep) {
                    if (dep.kind != DependencyKind::REQUIRED)
                        return false;
                    // A dependency that names only a version has no project id to compare, so the
                    // version ids are matched instead.
                    if (required->pack->provider == ResourceProvider::MODRINTH && dep.projectId.toString().isEmpty())
                        return sameId(dep.versionId, required->version.fileId);
                    return sameId(dep.projectId, required->pack->projectId);
                });
            if (needed) {
                // Both lists grow together, so the same index in each means the same requirer.
                info.requiredBy << requirer->pack->name;
                info.requiredByVersionIds << requirer->version.fileId.toString();
            }
        }
        // A record that nothing requires gets an entry too, with empty lists. If two records share
        // a project id, the later one replaces the earlier.
        map.insert(required->pack->projectId.toString(), info);
    }
    return map;
}
