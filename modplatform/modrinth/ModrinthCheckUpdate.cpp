/*
 * Looks for newer Modrinth versions of installed resources by sending their file hashes, one
 * loader at a time. executeTask fills m_mappings with hash and resource, taken from the metadata
 * or from hashers run as one job. checkNextLoader then drives a loop through callbacks: it
 * requests the next loader, the reply takes answered hashes out of m_mappings, and control comes
 * back to it. The loop ends when nothing waits any more or the loaders run out, and what still
 * waits then is reported as failed.
 */
#include "modplatform/modrinth/ModrinthCheckUpdate.h"

#include "core/AppServices.h"
#include "core/tasks/ConcurrentTask.h"
#include "core/text/Json.h"
#include "minecraft/modindex/Hasher.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "modplatform/modrinth/ModrinthJson.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/modindex/Packwiz.h"

#include <QDebug>
#include <QJsonObject>

ModrinthCheckUpdate::ModrinthCheckUpdate(QList<Resource::Ptr> resources, QList<Version> gameVersions,
                                         QList<ModPlatform::ModLoaderType> loaders, ResourceFolderModel *model,
                                         QList<ModPlatform::IndexedVersionType> releaseTypes)
    : CheckUpdateTask(std::move(resources), std::move(gameVersions), std::move(loaders), model,
                      std::move(releaseTypes)),
      m_hashType(ModPlatform::providerHashTypes(ModPlatform::ResourceProvider::MODRINTH).first())
{
    // With no loaders given the list stays empty, and checkNextLoader makes a single request
    // without a loader filter.
    if (m_loaderList.isEmpty())
        return;
    m_initialLoaderCount = int(m_loaderList.size());
    // The caller's loaders first, then the other loaders the installed resources declare.
    ModPlatform::ModLoaderTypes declared;
    for (const Resource::Ptr &resource : std::as_const(m_resources))
        if (resource && resource->metadata())
            declared |= resource->metadata()->loaders;
    // The caller's loaders are struck out so that none is asked twice. With Fabric given and
    // resources declaring Fabric and Quilt, the list becomes Fabric, Quilt while
    // m_initialLoaderCount stays 1.
    for (const ModPlatform::ModLoaderType loader : std::as_const(m_loaderList))
        declared &= ~ModPlatform::ModLoaderTypes(loader);
    for (const ModPlatform::ModLoaderType loader : ModPlatform::modLoaderOrder)
        if (declared.testFlag(loader))
            m_loaderList.append(loader);
}

void ModrinthCheckUpdate::executeTask()
{
    setStatus(tr("Preparing resources for Modrinth..."));
    // Two steps for each loader, the request and the reading of its reply, and one more: two
    // loaders give 5. An empty list counts as one loader because one request is still made.
    setProgress(0, 2 * std::max<qint64>(1, m_loaderList.size()) + 1);

    const int limit = AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"));
    auto hashing =
        makeShared<ConcurrentTask>(QStringLiteral("MakeModrinthHashesTask"), limit > 0 ? limit : 10);
    // Has to come before the loop, which reads the metadata of each resource without a check.
    dropUnrecorded();
    bool anyHasher = false;
    for (const Resource::Ptr &resource : std::as_const(m_resources)) {
        const auto &metadata = *resource->metadata();
        // A stored hash counts only if it is of the type the request will name; otherwise the file
        // is hashed again.
        if (metadata.hashFormat == m_hashType && !metadata.hash.isEmpty()) {
            enterMapping(metadata.hash, resource);
            continue;
        }
        const QString path = resource->fileinfo().absoluteFilePath();
        auto hasher = Hashing::hasherForProvider(path, ModPlatform::ResourceProvider::MODRINTH);
        if (!hasher) {
            // The job starts after the loop, so hashers queued before this point never run.
            failCheck(QStringLiteral("Failed to generate hash of %1").arg(path));
            return;
        }
        connect(hasher.get(), &Hashing::Hasher::resultsReady, this,
                [this, resource](const QString &hash) { enterMapping(hash, resource); });
        // One hash that cannot be computed ends the check: the others stop and nothing is asked.
        connect(hasher.get(), &Task::failed, this, [this, path](const QString &reason) {
            failCheck(QStringLiteral("Failed to generate hash of %1: %2").arg(path, reason));
        });
        hashing->queueSubtask(hasher);
        anyHasher = true;
    }
    if (!anyHasher) {
        checkNextLoader();
        return;
    }
    runJob(hashing, [this] { checkNextLoader(); }, [this](const QString &reason) { failCheck(reason); });
}

void ModrinthCheckUpdate::enterMapping(const QString &hash, const Resource::Ptr &resource)
{
    // The lookup must precede the insert, which replaces the resource already stored under an
    // equal hash.
    const Resource::Ptr earlier = m_mappings.value(hash);
    m_mappings.insert(hash, resource);
    // Two files with the same contents are one version: the later one is checked, the earlier
    // is told why it is not rather than left without an answer.
    if (earlier && earlier != resource)
        reportFailed(earlier.get(), tr("Has the same contents as %1, which is checked instead.")
                                        .arg(resource->fileinfo().fileName()));
}

void ModrinthCheckUpdate::checkNextLoader()
{
    // A callback can arrive after a failure or an abort has ended the task; no further request may
    // follow then.
    if (!isRunning())
        return;
    if (!m_mappings.isEmpty()) {
        // With one loader from the caller and two added, indexes 0 and 1 ask for every waiting
        // hash, and index 2 only for resources that declare its loader.
        if (m_loaderIndex < m_loaderList.size()) {
            // Strictly greater: the first loader added from the resources' own is asked for every
            // waiting hash; only the ones after it are asked for the resources declaring them.
            getUpdateModsForLoader(ModPlatform::ModLoaderTypes(m_loaderList.at(m_loaderIndex)),
                                   m_loaderIndex > m_initialLoaderCount);
            return;
        }
        // The request raises the index, so this branch runs once: on the way back the index is 1
        // and unanswered hashes are reported below.
        if (m_loaderList.isEmpty() && m_loaderIndex == 0) {
            getUpdateModsForLoader();
            return;
        }
        for (auto it = m_mappings.cbegin(); it != m_mappings.cend(); ++it) {
            const QString failure = m_requestFailures.value(it.key());
            reportFailed(it.value().get(), failure.isEmpty()
                                               ? unavailableReason(*it.value())
                                               : tr("Modrinth could not be asked about this resource: %1").arg(failure));
        }
        m_mappings.clear();
    }
    emitSucceeded();
}

void ModrinthCheckUpdate::getUpdateModsForLoader(std::optional<ModPlatform::ModLoaderTypes> loader,
                                                 bool forceModLoaderCheck)
{
    // Raised before anything can return to checkNextLoader; otherwise a loader with no hashes to
    // ask for would be picked again without end.
    ++m_loaderIndex;
    setStatus(tr("Waiting for the API response from Modrinth..."));
    setProgress(progressCurrent() + 1, progressTotal());

    QStringList hashes;
    for (auto it = m_mappings.cbegin(); it != m_mappings.cend(); ++it)
        if (!forceModLoaderCheck || !loader || it.value()->metadata()->loaders.testAnyFlags(*loader))
            hashes.append(it.key());
    if (hashes.isEmpty()) {
        checkNextLoader();
        return;
    }

    const auto latest =
        ModrinthAPI().latestVersionsTask(hashes, m_hashType, m_gameVersions, loader, m_releaseTypes);
    // The callback holds the response buffer, so it lives until the reply is read. After a failed
    // request the hashes stay in m_mappings, and a later failure overwrites the reason of an
    // earlier one.
    runJob(
        latest.job, [this, response = latest.response, loader] { checkVersionsResponse(*response, loader); },
        [this, hashes](const QString &reason) {
            // The next loader may still answer; if none does, the resource learns why.
            for (const QString &hash : hashes)
                m_requestFailures.insert(hash, reason);
            checkNextLoader();
        });
}

// Applies one reply. A hash that is absent from it, or whose version has no download address,
// stays in m_mappings for the next loader; a reply or version that cannot be read ends the whole
// check.
void ModrinthCheckUpdate::checkVersionsResponse(const QByteArray &response,
                                                std::optional<ModPlatform::ModLoaderTypes> loader)
{
    setStatus(tr("Parsing the API response from Modrinth..."));
    setProgress(progressCurrent() + 1, progressTotal());

    const auto document = Json::parseDocumentOrError(response, QStringLiteral("ModrinthCheckUpdate"));
    if (!document) {
        qWarning().noquote() << "Error while parsing JSON response from ModrinthCheckUpdate:" << document.error();
        qWarning().noquote() << response;
        failCheck(document.error());
        return;
    }
    const QJsonObject reply = document->object();
    QString loaderFilter;
    // Stays empty when no loader was asked for, so the version is then read without a loader name.
    if (loader && *loader) {
        const auto single = ModPlatform::splitModLoaders(*loader);
        if (!single.isEmpty())
            loaderFilter = ModPlatform::modLoaderName(single.first());
    }

    // The loop removes entries from m_mappings, so it walks a copy; the iterators and the hash
    // reference into that copy stay valid.
    const auto snapshot = m_mappings;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        const QString &hash = it.key();
        Resource *resource = it.value().get();
        const QJsonObject entry = reply.value(hash).toObject();
        if (entry.isEmpty()) {
            qDebug() << "Mod" << resource->name() << "got an empty response. Hash:" << hash;
            continue;
        }
        const auto version = ModrinthJson::readVersion(entry, m_hashType, loaderFilter);
        if (!version) {
            failCheck(version.error());
            return;
        }
        if (version->downloadUrl.isEmpty()) {
            qCritical() << "Modrinth mod without download url!" << version->fileName;
            continue;
        }
        answer(hash, resource, *version);
        m_mappings.remove(hash);
        m_requestFailures.remove(hash);
    }
    checkNextLoader();
}

// Offers a download if the file is missing, even under an equal hash, or if the version's
// preferred file has another hash. The dependency entry is added in either case, so an up-to-date
// resource enters m_dependencies but not m_updates.
void ModrinthCheckUpdate::answer(const QString &hash, Resource *resource, const ModPlatform::IndexedVersion &version)
{
    const auto &metadata = *resource->metadata();
    auto project = std::make_shared<ModPlatform::IndexedPack>();
    project->name = nameOf(*resource);
    project->slug = metadata.slug;
    project->projectId = metadata.projectId;
    project->provider = ModPlatform::ResourceProvider::MODRINTH;

    // A differing hash on a file that is not the version's preferred one is no update.
    if (isMissing(*resource) || (version.hash != hash && version.isPreferred)) {
        auto download = makeShared<ResourceDownloadTask>(project, version, m_resourceModel.data(), true,
                                                         QStringLiteral("update"), QString());
        m_updates.push_back({project->name, hash, oldVersionOf(*resource), version.versionNumber,
                             version.releaseType, version.changelog, ModPlatform::ResourceProvider::MODRINTH,
                             download, resource->enabled()});
    }
    m_dependencies.append(std::make_shared<PackDependency>(project, version));
}
