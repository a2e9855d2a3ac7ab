/*
 * Turns an unpacked Modrinth pack in the staging folder into an instance, either new or meant to
 * replace an existing one. executeTask looks for a matching instance; for an update the old pack's
 * files are compared first, then both ways meet in buildInstance. That places the overrides, asks
 * about foreign files, creates the instance and starts the downloads. The rest runs from
 * callbacks: metadata for the mods, a check of the files, then the game files. m_packFiles,
 * m_components and m_targetInstance carry the decisions between steps, so they must be settled
 * before buildInstance goes on to use them.
 */
#include "modplatform/modrinth/ModrinthCreationTask.h"

#include "core/AppServices.h"
#include "core/archive/LinkFreePaths.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/modindex/ModLoaderType.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/EnsureMetadataTask.h"
#include "modplatform/modpacks/ModpackPrompter.h"
#include "modplatform/modpacks/OverrideDigests.h"
#include "modplatform/modpacks/OverrideList.h"
#include "modplatform/modpacks/PackContent.h"
#include "modplatform/modpacks/PackFileCheck.h"
#include "net/ApiHeaderProxy.h"
#include "net/ChecksumValidator.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>

#include <algorithm>
#include <utility>

namespace {

const QString mrpackIndexName = QStringLiteral("modrinth.index.json");
// Folder inside the instance that keeps the index and the lists of placed overrides;
// planUpdateRemovals reads them back from the old instance at the next update.
const QString mrpackFolderName = QStringLiteral("mrpack");
const QString mrpackOverridesName = QStringLiteral("overrides");
const QString mrpackClientOverridesName = QStringLiteral("client-overrides");
const QString mrpackDisabledSuffix = QStringLiteral(".disabled");

} // namespace

ModrinthCreationTask::ModrinthCreationTask(const QString &stagingPath, bool trustedSource,
                                           SettingsObject *globalSettings, InstanceList *instanceList,
                                           const QString &packId, const QString &packVersionId,
                                           const QString &replaceId)
    : m_trustedSource(trustedSource), m_instanceList(instanceList), m_managedPackId(packId),
      m_managedVersionId(packVersionId)
{
    setStagingPath(stagingPath);
    setGlobalSettings(globalSettings);
    setOverrideId(replaceId);
}

ModrinthCreationTask::~ModrinthCreationTask()
{
    // The download job, the metadata step or the game files: none may report to a dead task.
    dropGameFilesDownload();
}

// Refused while the task is not abortable, which executeTask sets at the start and startDownloads
// lifts once there is a job to stop.
bool ModrinthCreationTask::abort()
{
    if (!isAbortable())
        return false;
    return InstanceTask::abort();
}

// Depends on m_gameFolderName, which prepareUpdate changes to the folder name of the instance
// found. A path taken before that step may differ from one taken after it.
QString ModrinthCreationTask::gameFolder() const
{
    return FS::joinPaths(stagingPath(), m_gameFolderName);
}

void ModrinthCreationTask::executeTask()
{
    setAbortable(false);
    // The staging folder holds the whole archive; of it only the index and the overrides count.
    if (const auto kept = PackContent::keepOnly(stagingPath(), {mrpackIndexName, mrpackOverridesName,
                                                               mrpackClientOverridesName});
        !kept) {
        emitFailed(kept.error());
        return;
    }
    BaseInstance *found = findSimilarInstance();
    if (!found) {
        buildInstance();
        return;
    }
    prepareUpdate(found);
}

// Tries the id to replace, then the name of the managed pack, then the base name. A given id
// settles the matter even when nothing has it: the result is null and a new instance is built.
BaseInstance *ModrinthCreationTask::findSimilarInstance() const
{
    if (!m_instanceList)
        return nullptr;
    // An instance to replace that is gone is no reason to touch another one.
    if (!overrideId().isEmpty())
        return m_instanceList->findInstance(overrideId());
    if (BaseInstance *byPack = m_instanceList->findByManagedPackName(baseName()))
        return byPack;
    return m_instanceList->findInstance(baseName());
}

// Settles what an update needs before anything is built. The index is read first without the
// question about optional files, so these are all entered as disabled.
void ModrinthCreationTask::prepareUpdate(BaseInstance *found)
{
    if (!readPackIndex(FS::joinPaths(stagingPath(), mrpackIndexName), m_packFiles, IndexRole::Current, false))
        return;
    // The staged game folder takes the name used by the existing instance, so that the files of
    // both lie under the same relative path.
    m_gameFolderName = QFileInfo(found->gameFolder()).fileName();

    if (askSimilarPack()) {
        const QString oldVersion = found->managedPackVersionName();
        const auto action = askSimilarPackAction(oldVersion.isEmpty() ? QString() : tr(" (version %1)").arg(oldVersion));
        // The removals are not planned yet, so m_packFiles is still complete and the new instance
        // gets every file.
        if (action == SimilarPackAction::CreateNew) {
            buildInstance();
            return;
        }
        if (action != SimilarPackAction::UpdateExisting) {
            emitAborted();
            return;
        }
    }
    // Has already reported the failure or the abort when it returns false, so nothing is emitted
    // here.
    if (!planUpdateRemovals(found))
        return;
    if (!found->id().isEmpty())
        setOverrideId(found->id());
    setOverrideExisting(true);
    // Set only once the removals are planned, and before buildInstance: createInstance,
    // makeDownload and filesChecked tell an update from a new instance by this pointer.
    m_targetInstance = found;
    qDebug() << "Will override instance!";
    buildInstance();
}

// Compares the old pack with the new one and does two things: it takes files both carry out of
// m_packFiles, and plans the remaining old files and the old overrides for removal. Nothing is
// deleted here. Without an old index the user may go on, and then neither step takes place.
bool ModrinthCreationTask::planUpdateRemovals(BaseInstance *found)
{
    const QString oldPackFolder = FS::joinPaths(found->instanceRoot(), mrpackFolderName);
    const QString oldIndex = FS::joinPaths(oldPackFolder, mrpackIndexName);
    if (!QFileInfo::exists(oldIndex)) {
        const bool goOn = ModpackPrompter::current().confirmWithoutOldIndex(
            tr("No index file."), tr("We couldn't find a suitable index file for the older version. This may cause "
                                     "some of the files to be duplicated. Do you want to continue?"));
        if (!goOn)
            emitAborted();
        return goOn;
    }
    QList<Modrinth::PackIndexFile> oldFiles;
    // Read in the old role, so the name, version and components of the new pack are left
    // untouched.
    if (!readPackIndex(oldIndex, oldFiles, IndexRole::Old, false))
        return false;

    // A file both versions carry (by digest, wherever it lies) is neither fetched nor removed.
    QMultiHash<QByteArray, qsizetype> oldByDigest;
    for (qsizetype i = oldFiles.size() - 1; i >= 0; --i) // the earliest is found first
        oldByDigest.insert(oldFiles.at(i).sha512, i);
    QList<bool> kept(oldFiles.size(), false);
    // Each old entry can match one new file only, as it is erased once used. If the old pack has
    // the same contents twice and the new one once, the first old copy is kept and the second is
    // planned for removal; the other way round, the second new copy is still downloaded.
    m_packFiles.removeIf([&oldByDigest, &kept](const Modrinth::PackIndexFile &file) {
        const auto old = oldByDigest.find(file.sha512);
        if (old == oldByDigest.end())
            return false;
        qDebug() << "Removed file at" << file.path << "from list of downloads";
        kept[old.value()] = true;
        oldByDigest.erase(old);
        return true;
    });

    // Old files go in with the SHA-512 their index declares, overrides below with the SHA-256
    // recorded when they were placed. An override without a record gets an empty digest.
    const QString oldGameFolder = found->gameFolder();
    for (qsizetype i = 0; i < oldFiles.size(); ++i) {
        if (!kept.at(i))
            m_update.oldFiles().plan(*this, oldGameFolder, oldFiles.at(i).path, true,
                                     {QCryptographicHash::Sha512, oldFiles.at(i).sha512});
    }
    const QHash<QString, QByteArray> placed = OverrideDigests::read(oldPackFolder);
    for (const QString &list : {mrpackOverridesName, mrpackClientOverridesName}) {
        for (const QString &entry : OverrideList::read(list, oldPackFolder))
            m_update.oldFiles().plan(*this, oldGameFolder, entry, false,
                                     {QCryptographicHash::Sha256, placed.value(entry)});
    }
    return true;
}

// Appends the files of an index to the target. Only the current role also stores the pack's name,
// components and version id. On false the task has already been failed or aborted, so callers just
// return.
bool ModrinthCreationTask::readPackIndex(const QString &path, QList<Modrinth::PackIndexFile> &target,
                                         IndexRole role, bool showDialog)
{
    const bool current = role == IndexRole::Current;
    const auto index = Modrinth::readIndex(path, current ? Modrinth::IndexContent::WithPackData
                                                         : Modrinth::IndexContent::FilesOnly);
    if (!index) {
        emitFailed(tr("Could not understand pack index:\n") + index.error());
        return false;
    }
    if (current) {
        // A version id handed to the constructor wins over the one in the index.
        if (m_managedVersionId.isEmpty())
            m_managedVersionId = index->versionId;
        m_managedPackName = index->name;
        m_components = index->components;
    }
    target.append(index->requiredFiles);

    // Stays empty when no question is asked, and every optional file then gets the disabled suffix
    // below.
    QStringList chosen;
    if (showDialog && !index->optionalFiles.isEmpty()) {
        QStringList paths;
        for (const Modrinth::PackIndexFile &file : index->optionalFiles)
            paths.append(file.path);
        const auto answer = ModpackPrompter::current().chooseOptionalFiles(paths);
        if (!answer) {
            emitAborted();
            return false;
        }
        chosen = *answer;
    }
    // What the user did not choose is still fetched, disabled, so it can be switched on later.
    for (Modrinth::PackIndexFile file : index->optionalFiles) {
        // The loop variable is a copy, so the path can change without touching the index: an
        // unchosen "mods/a.jar" becomes "mods/a.jar.disabled".
        if (!chosen.contains(file.path))
            file.path += mrpackDisabledSuffix;
        target.append(std::move(file));
    }
    if (current)
        m_indexRead = true;
    return true;
}

// Runs the steps in an order they depend on. The overrides must lie in the game folder before the
// foreign files are listed, and createInstance must have set the loader name before makeDownload
// sends it.
void ModrinthCreationTask::buildInstance()
{
    const QString index = FS::joinPaths(stagingPath(), mrpackIndexName);
    // The flag is asked, not whether m_packFiles is empty: an update may have dropped every file
    // from the list, and a second reading would bring them all back.
    if (!m_indexRead && !readPackIndex(index, m_packFiles, IndexRole::Current, true))
        return;

    // The next update compares against the index kept here.
    const QString packFolder = FS::joinPaths(stagingPath(), mrpackFolderName);
    FS::makeFolder(packFolder);
    // Moved only after it has been read. A failed move is logged and the installation goes on,
    // since the index is needed again only by a later update.
    if (!FS::movePath(index, FS::joinPaths(packFolder, mrpackIndexName)))
        qWarning() << "Could not keep the pack index in" << packFolder;

    if (!placeOverrides())
        return;
    if (!confirmUntrustedFiles()) {
        emitAborted();
        return;
    }
    if (!createInstance())
        return;
    startDownloads();
}

// Makes the overrides the game folder, then merges the client overrides into it. Either folder may
// be absent and is then skipped. The order matters, because the client's file has to win where
// both have the same path.
bool ModrinthCreationTask::placeOverrides()
{
    const QString packFolder = FS::joinPaths(stagingPath(), mrpackFolderName);
    const QString overrides = FS::joinPaths(stagingPath(), mrpackOverridesName);
    if (QFileInfo(overrides).isDir()) {
        // The list is written before the move, while the files can still be found under the
        // overrides folder.
        if (const auto listed = OverrideList::write(mrpackOverridesName, packFolder, overrides); !listed) {
            emitFailed(listed.error());
            return false;
        }
        if (!FS::movePath(overrides, gameFolder())) {
            emitFailed(tr("Could not rename the overrides folder:\n") + QStringLiteral("overrides"));
            return false;
        }
    }
    const QString clientOverrides = FS::joinPaths(stagingPath(), mrpackClientOverridesName);
    if (QFileInfo(clientOverrides).isDir()) {
        // Listed separately and before the merge, after which its files can no longer be told from
        // the common ones.
        if (const auto listed = OverrideList::write(mrpackClientOverridesName, packFolder, clientOverrides); !listed) {
            emitFailed(listed.error());
            return false;
        }
        if (!FS::mergeFolderInto(gameFolder(), clientOverrides)) {
            emitFailed(tr("Could not rename the client overrides folder:\n") + QStringLiteral("client overrides"));
            return false;
        }
    }
    return true;
}

// Collects the files that do not come from the platform's download host over https and asks the
// user about them in one go. With nothing collected no question is asked. In an update m_packFiles
// no longer holds the files shared with the old version, so those are not listed.
bool ModrinthCreationTask::confirmUntrustedFiles() const
{
    if (m_trustedSource)
        return true;
    const QString platformHost = QUrl(AppServices::platformServicesInUse().modrinthDownloadBase).host();
    QStringList untrusted;
    for (const Modrinth::PackIndexFile &file : m_packFiles) {
        // One foreign address is enough, even if the first is the platform's: startDownloads falls
        // back to the others in turn.
        const bool foreign = std::any_of(file.downloads.cbegin(), file.downloads.cend(), [&platformHost](const QUrl &url) {
            return url.scheme() != QLatin1String("https") || url.host(QUrl::FullyDecoded) != platformHost;
        });
        if (foreign)
            untrusted.append(file.path);
    }
    // Mods the pack carries itself come from nowhere the platform checked. Links are listed but
    // not followed: what they lead to is not part of the pack.
    const QString mods = FS::joinPaths(gameFolder(), QStringLiteral("mods"));
    // No download has started yet, so whatever lies in this folder came from the overrides.
    if (QFileInfo(mods).isDir()) {
        const QDir game(gameFolder());
        QDirIterator it(mods, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            untrusted.append(game.relativeFilePath(it.next()));
    }
    return untrusted.isEmpty() || ModpackPrompter::current().confirmUntrustedFiles(untrusted);
}

// Writes the staged instance: its settings, components, icon, name and pack record. It also sets
// m_loaderName, which the downloads need.
bool ModrinthCreationTask::createInstance()
{
    const QString settingsPath = FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg"));
    if (m_targetInstance) {
        // Comes before the settings object opens the staged instance.cfg, so that settings kept
        // from the old instance are in place by then.
        if (const auto kept = m_update.keepInstanceSettings(m_targetInstance->instanceRoot(), stagingPath());
            !kept) {
            emitFailed(kept.error());
            return false;
        }
    }
    m_createdInstance = std::make_unique<MinecraftInstance>(
        globalSettings(), std::make_unique<INISettingsObject>(settingsPath), stagingPath());
    SettingsObject *settings = m_createdInstance->settingsObject();
    // Saving is held back until all values are set. Both ways out below pass resumeSave, so the
    // settings are not left suspended.
    settings->suspendSave();

    PackProfile *components = m_createdInstance->packProfile();
    components->markBuiltFromScratch();
    components->assignComponentVersion(QStringLiteral("net.minecraft"), m_components.value("net.minecraft"), true);
    static const std::pair<QString, ModPlatform::ModLoaderType> loaders[] = {
        {QStringLiteral("net.fabricmc.fabric-loader"), ModPlatform::Fabric},
        {QStringLiteral("org.quiltmc.quilt-loader"), ModPlatform::Quilt},
        {QStringLiteral("net.minecraftforge"), ModPlatform::Forge},
        {QStringLiteral("net.neoforged"), ModPlatform::NeoForge},
    };
    // Every loader in the index is assigned, but m_loaderName keeps the last one in table order:
    // with both Fabric and Forge present it ends as Forge.
    for (const auto &[uid, type] : loaders) {
        const QString version = m_components.value(uid);
        if (version.isEmpty())
            continue;
        components->assignComponentVersion(uid, version, false);
        m_loaderName = ModPlatform::modLoaderName(type);
    }

    // A chosen icon wins; the Modrinth icon is used only for the default one, and only when the
    // pack id is known.
    if (iconKey() != QLatin1String("default"))
        m_createdInstance->assignIcon(iconKey());
    else if (!m_managedPackId.isEmpty())
        m_createdInstance->assignIcon(QStringLiteral("modrinth"));
    recordManagedPack(*m_createdInstance);
    m_createdInstance->assignName(composedName());

    // The result is kept until the settings are resumed, so a failed component list does not stop
    // them from being saved.
    const bool saved = components->flushPendingSave();
    settings->resumeSave();
    if (!saved) {
        emitFailed(tr("Could not write the component list of the new instance in %1.").arg(stagingPath()));
        return false;
    }
    return true;
}

// Without a pack id only the type and the composed name are recorded, and the id, version id and
// version stay empty. With one, the name comes from the index, so readPackIndex must have run.
void ModrinthCreationTask::recordManagedPack(BaseInstance &instance) const
{
    static const QString type = QStringLiteral("modrinth");
    if (m_managedPackId.isEmpty())
        instance.markManagedPack(type, QString(), composedName(), QString(), QString());
    else
        instance.markManagedPack(type, m_managedPackId, m_managedPackName, m_managedVersionId, baseVersion());
}

// Builds the request for one address of a file. Mirrors are made here too, so each carries the
// same SHA-512 and size checks as the first address.
Net::Request::Ptr ModrinthCreationTask::makeDownload(const QUrl &url, const QString &target,
                                                     const Modrinth::PackIndexFile &file) const
{
    // The platform counts pack downloads apart from single ones, and an update apart from both.
    const Net::DownloadMeta meta{m_targetInstance ? QStringLiteral("update") : QStringLiteral("modpack"),
                                 m_components.value(QStringLiteral("net.minecraft")), m_loaderName,
                                 m_managedPackId.isEmpty() ? QString() : m_managedVersionId};
    Net::Request::Ptr request = Net::Request::makeApiFileDownload(url, target, Net::Request::NoOptions, meta);
    request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha512, file.sha512));
    // The index declares each file's size: a body that runs past it is no such file.
    request->setExpectedSize(file.size);
    return request;
}

// Resolves and checks every path, queues a request for each file and starts the job after the
// loop. A file refused at the end of the list therefore stops the installation before anything has
// been downloaded.
bool ModrinthCreationTask::startDownloads()
{
    auto job = makeShared<NetJob>(tr("Mod Download Modrinth"), AppServices::instance()->network());
    const QString game = gameFolder();
    FS::makeFolder(game);
    // Links already in the game folder (from the pack's overrides) must not carry a download
    // elsewhere; the folders on the way are made here, once each.
    ZLRZip::LinkFreePaths way(game);
    m_modTargets.clear();
    for (const Modrinth::PackIndexFile &file : std::as_const(m_packFiles)) {
        // Judged as the index gives it first: cleaning would turn a drive ("C:") into a folder name.
        const QString cleaned = FS::cleanPathText(file.path, QLatin1Char('-'));
        auto target = FS::confinedPath(game, file.path);
        // The cleaned path must pass as well, because it is the one written to; the first result
        // serves only as a test of the raw path.
        if (target)
            target = FS::confinedPath(game, cleaned);
        if (target) {
            if (const auto prepared = way.prepare(*target, false); !prepared)
                target = Unexpected(prepared.error());
        }
        // "mods/" or "mods/." would put a file where the folder belongs.
        if (target && !FS::isPlainFileName(cleaned.section(QLatin1Char('/'), -1))) {
            emitFailed(tr("The file '%1' of the pack names a folder, not a file.").arg(cleaned));
            return false;
        }
        if (!target) {
            qWarning() << "Refusing" << file.path << ":" << target.error();
            emitFailed(tr("One of the files has a path that leads to an arbitrary location (%1). This is a "
                          "security risk and isn't allowed.")
                           .arg(cleaned));
            return false;
        }
        // Kept by hex digest for the metadata step. Two mods with the same contents share one
        // entry, and the later path replaces the earlier.
        if (cleaned.startsWith(QLatin1String("mods/")))
            m_modTargets.insert(QString::fromLatin1(file.sha512.toHex()), *target);
        if (file.downloads.isEmpty()) {
            emitFailed(tr("The file '%1' is missing a download link. This is invalid in the pack format.").arg(cleaned));
            return false;
        }
        qDebug() << "Will try to download" << file.downloads.first().toString() << "to" << *target;
        const Net::Request::Ptr request = makeDownload(file.downloads.first(), *target, file);
        job->addRequest(request);
        // Each further address is tried in turn when the one before it fails.
        Net::Request::Ptr previous = request;
        // Only the first request is added to the job. With three addresses the second becomes the
        // fallback of the first and the third that of the second.
        for (qsizetype i = 1; i < file.downloads.size(); ++i) {
            Net::Request::Ptr mirror = makeDownload(file.downloads.at(i), *target, file);
            job->setFallback(previous, mirror);
            previous = std::move(mirror);
        }
    }

    connect(job.get(), &Task::succeeded, this, &ModrinthCreationTask::downloadsSucceeded);
    connect(job.get(), &Task::failed, this, [this](const QString &reason) { emitFailed(reason); });
    connect(job.get(), &Task::aborted, this, [this] { emitAborted(); });
    connect(job.get(), &Task::progress, this, &ModrinthCreationTask::subTaskProgress);
    connect(job.get(), &Task::stepProgress, this, &ModrinthCreationTask::propagateStepProgress);
    setStatus(tr("Downloading mods..."));
    // The job is made the current step before aborting is allowed and before it starts, so an
    // abort has something to stop.
    setCurrentSubTask(job);
    setAbortable(true);
    job->start();
    return true;
}

void ModrinthCreationTask::subTaskProgress(qint64 current, qint64 total)
{
    setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
    setProgress(current, total);
}

// Asks for metadata on the downloaded mods, or goes straight to finishInstall when no file of the
// pack went under "mods/".
void ModrinthCreationTask::downloadsSucceeded()
{
    setCurrentSubTask({});
    if (m_modTargets.isEmpty()) {
        finishInstall();
        return;
    }
    // The digests are known from the index: the platform is asked for the records of the mods
    // without hashing anything again.
    QMap<QString, Resource::Ptr> mods;
    for (auto it = m_modTargets.cbegin(); it != m_modTargets.cend(); ++it) {
        auto mod = std::make_shared<Mod>(QFileInfo(it.value()));
        ModDetails details;
        // The file's path serves as the mod's id here, as the jar itself has not been opened.
        details.modId = it.value();
        mod->setDetails(details);
        mods.insert(it.key(), mod);
    }
    const QDir indexFolder(FS::joinPaths(m_createdInstance->modsFolder(), QStringLiteral(".index")));
    auto metadata = makeShared<EnsureMetadataTask>(mods, indexFolder, ModPlatform::ResourceProvider::MODRINTH);
    connect(metadata.get(), &Task::succeeded, this, &ModrinthCreationTask::finishInstall);
    // The installation depends on this step: if it fails or is aborted, so does the whole task.
    connect(metadata.get(), &Task::failed, this, [this](const QString &reason) { emitFailed(reason); });
    connect(metadata.get(), &Task::aborted, this, [this] { emitAborted(); });
    connect(metadata.get(), &Task::progress, this, &ModrinthCreationTask::subTaskProgress);
    connect(metadata.get(), &Task::stepProgress, this, &ModrinthCreationTask::propagateStepProgress);
    setCurrentSubTask(metadata);
    metadata->start();
}

// Reads back the override lists that placeOverrides wrote and has the placed files checked
// together with the old files planned for removal. For a new instance planUpdateRemovals did not
// run, so it planned no old files.
void ModrinthCreationTask::finishInstall()
{
    const QString packFolder = FS::joinPaths(stagingPath(), mrpackFolderName);
    QStringList overrides;
    for (const QString &list : {mrpackOverridesName, mrpackClientOverridesName})
        overrides += OverrideList::read(list, packFolder);
    // A client override replaces the common one of the same path: one line, its content.
    overrides.removeDuplicates();
    auto check = makeShared<PackFileCheck>(PackFileCheck::Placed{packFolder, gameFolder(), overrides},
                                           m_update.oldFiles(), filesToRemove());
    // The callback takes a plain pointer: a shared one held in the task's own connection would
    // keep the task alive. It is valid here because the task itself is sending the signal.
    connect(check.get(), &Task::succeeded, this,
            [this, done = check.get()] { filesChecked(done->judged()); });
    connect(check.get(), &Task::failed, this, [this](const QString &reason) { emitFailed(reason); });
    connect(check.get(), &Task::aborted, this, [this] { emitAborted(); });
    connect(check.get(), &Task::status, this, &Task::setStatus);
    setCurrentSubTask(check);
    check->start();
}

// Takes over the result of the check. Its removals replace the list that was handed in, and
// m_update keeps the judgement for prepareCommit.
void ModrinthCreationTask::filesChecked(const OldPackFiles::Judged &judged)
{
    m_update.setJudged(judged);
    setFilesToRemove(judged.removals);
    setCurrentSubTask({});
    if (m_targetInstance) {
        setAbortable(false);
        // The new name goes into the staged settings; the instance itself changes only when the
        // staged folder is committed over it.
        const QString oldName = m_targetInstance->instanceName();
        const QString oldVersion = m_targetInstance->managedPackVersionName();
        bool rename = false;
        // Asks only if the old name contains the old version and the new name differs. "Pack 1.0"
        // with version "1.0" and new name "Pack 1.1" leads to the question; "My World" is kept
        // without one.
        if (oldName.contains(oldVersion) && oldName != composedName()) {
            rename = ModpackPrompter::current().askRenameInstance(
                tr("Change instance name"),
                tr("The instance's name seems to include the old version. Would you like to update it?\n\nOld "
                   "name: %1\nNew name: %2")
                    .arg(oldName, composedName()));
        }
        // createInstance has already assigned the composed name, so the old one must be written
        // back when the user declines or was not asked.
        m_createdInstance->assignName(rename ? composedName() : oldName);
    }
    runGameFilesDownload(m_createdInstance.get());
}

// Relies on what planUpdateRemovals and filesChecked have put into m_update, so it must not run
// before the file check has finished.
Expected<void> ModrinthCreationTask::prepareCommit(const QString &instanceRoot)
{
    return m_update.prepareCommit(*this, instanceRoot, stagingPath());
}
