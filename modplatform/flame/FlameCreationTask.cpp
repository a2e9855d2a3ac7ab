/*
 * Turns an unpacked CurseForge modpack in a staging folder into a Minecraft instance, either a new
 * one or one to be merged over an existing instance. The steps call one another in a chain: choose
 * the instance to update, plan the removal of old files, stage the manifest and overrides, set up
 * the components, resolve file ids, settle optional and blocked files, download, place, record and
 * check. Steps that wait for a job or for the user go on in a callback, so several first test
 * whether the task is still running. m_pack, m_files, m_instance and m_updating carry the state
 * along, while m_update and the list of files to remove hold what the commit needs.
 */
#include "modplatform/flame/FlameCreationTask.h"

#include "core/AppServices.h"
#include "core/MachineInfo.h"
#include "core/archive/LinkFreePaths.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/modpacks/ModpackPrompter.h"
#include "modplatform/modpacks/OverrideDigests.h"
#include "modplatform/modpacks/OverrideList.h"
#include "modplatform/modpacks/PackContent.h"
#include "modplatform/modpacks/PackFileCheck.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlamePackFiles.h"
#include "modplatform/flame/FlamePackPlacement.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

using Flame::FileRef;

namespace {

const QString gameUid = QStringLiteral("net.minecraft");
// createInstance stores the manifest under this folder and a later update looks for it there, so
// another name would leave installed instances without a findable index.
const QString flameIndexFolder = QStringLiteral("flame");
const QString manifestName = QStringLiteral("manifest.json");

} // namespace

FlameCreationTask::FlameCreationTask(const QString &stagingPath, bool trusted, SettingsObject *globalSettings,
                                     InstanceList *instances, QString packId, QString packVersionId,
                                     QString overrideId)
    : m_instances(instances), m_trusted(trusted), m_packId(std::move(packId)),
      m_packVersionId(std::move(packVersionId))
{
    setStagingPath(stagingPath);
    setGlobalSettings(globalSettings);
    setOverrideId(overrideId);
}

FlameCreationTask::~FlameCreationTask()
{
    // Jobs write into the staging folder and report here: none may outlive the task.
    stopJobs();
    dropGameFilesDownload();
}

// Refused while the task is not abortable, as during the copying of blocked files. Its own jobs
// are stopped first; a subtask run by the base class is then left to InstanceTask::abort, and
// otherwise the task ends itself if it is running.
bool FlameCreationTask::abort()
{
    if (!isAbortable())
        return false;
    stopJobs();
    if (currentSubTask())
        return InstanceTask::abort();
    if (isRunning())
        emitAborted();
    return true;
}

void FlameCreationTask::stopJobs()
{
    // The list holds copies of the shared pointers, so a job stays alive through its own abort
    // even if a member is reset meanwhile. A step that was not reached leaves its pointer null.
    for (const Task::Ptr &job :
         {m_updateJob, m_loaderLoad, Task::Ptr(m_downloadJob), Task::Ptr(m_resolver), m_fileCheck}) {
        if (!job)
            continue;
        // Its own end must lead nowhere: the task ends by itself, once.
        job->disconnect(this);
        if (job->isRunning())
            job->abort();
    }
}

QString FlameCreationTask::gameFolder() const
{
    return FS::joinPaths(stagingPath(), m_rootName);
}

FlamePackPlacement FlameCreationTask::placement() const
{
    return FlamePackPlacement(gameFolder());
}

// Matches a file by target folder and name joined, such as mods/a.jar. idResolverSucceeded offers
// the optional files under the same text, and the two must be built alike or the user's choice
// would not be found.
bool FlameCreationTask::keepsOptional(const FileRef &file) const
{
    return file.required ||
           m_selectedOptionalMods.contains(FS::joinPaths(file.targetFolder, file.version.fileName));
}

// Decides between a new instance and an update. A given override id must name an existing
// instance, or the task fails. Without one, the managed pack name is tried first and the instance
// name second, and finding neither means a new instance.
void FlameCreationTask::executeTask()
{
    // Every step up to the last one can be given up without harm: only the staging folder holds
    // anything so far.
    setAbortable(true);
    BaseInstance *existing = nullptr;
    if (overrideId().isEmpty()) {
        if (m_instances) {
            existing = m_instances->findByManagedPackName(composedName());
            if (!existing)
                existing = m_instances->findInstance(composedName());
        }
        if (!existing) {
            createInstance();
            return;
        }
    } else {
        existing = m_instances ? m_instances->findInstance(overrideId()) : nullptr;
        if (!existing) {
            emitFailed(tr("The instance %1 that this pack should update does not exist.").arg(overrideId()));
            return;
        }
    }
    m_existing = existing;
    // The staged game folder takes the name of the existing one, so that files land on the same
    // relative paths when the staging folder is merged over the instance.
    m_rootName = QFileInfo(existing->gameFolder()).fileName();

    // The failure is not reported here: m_pack is emptied, and createInstance reads the manifest
    // again and ends the task with the reason.
    if (!Flame::readManifestFile(m_pack, FS::joinPaths(stagingPath(), manifestName))) {
        m_pack = {};
        createInstance();
        return;
    }

    const QString versionName = existing->managedPackVersionName();
    const QString suffix = versionName.isEmpty() ? QString() : tr(" (version %1)").arg(versionName);
    // When askSimilarPack() is false, the existing instance is updated without a question.
    if (askSimilarPack()) {
        switch (askSimilarPackAction(suffix)) {
        case SimilarPackAction::CreateNew:
            // Undoes the choice made above: the candidate is forgotten and the game folder gets
            // its plain name back. m_pack stays loaded and complete, since removeOldFiles has not
            // yet thinned it.
            m_existing.clear();
            m_rootName = QStringLiteral("minecraft");
            createInstance();
            return;
        case SimilarPackAction::Cancel:
            emitAborted();
            return;
        case SimilarPackAction::UpdateExisting:
            break;
        }
    }

    const QString oldIndex = FS::joinPaths(FS::joinPaths(existing->instanceRoot(), flameIndexFolder), manifestName);
    // Without the index nothing tells which files the older version brought, so no removal is
    // planned and the user decides whether to go on.
    if (!QFileInfo::exists(oldIndex)) {
        askToContinue(tr("No index file."),
                      tr("We couldn't find a suitable index file for the older version. This may cause some of the "
                         "files to be duplicated. Do you want to continue?"));
        return;
    }
    removeOldFiles();
}

// The way on when the old files cannot be determined: consent leads to overrideInstance, refusal
// aborts the task.
void FlameCreationTask::askToContinue(const QString &title, const QString &text)
{
    // The same OK-or-Cancel warning as for a missing index.
    const bool goOn = ModpackPrompter::current().confirmWithoutOldIndex(title, text);
    // The task may have ended while the question was open; going on would end it a second time.
    if (!isRunning())
        return;
    if (goOn)
        overrideInstance();
    else
        emitAborted();
}

void FlameCreationTask::askAfterFetchFailure(const QString &reason)
{
    askToContinue(tr("Failed to fetch the old files."),
                  tr("We couldn't fetch the old files because: %1. This may cause some of the files to be "
                     "duplicated. Do you want to continue?")
                      .arg(reason));
}

// Compares the two manifests by file id. With old files 1, 2, 3 and new files 2, 3, 4, the ids 2
// and 3 are dropped from both sides, 4 stays to be downloaded, and 1 is looked up so that its
// removal can be planned.
void FlameCreationTask::removeOldFiles()
{
    const QString oldIndexFolder = FS::joinPaths(m_existing->instanceRoot(), flameIndexFolder);
    Flame::PackManifest old;
    if (auto read = Flame::readManifestFile(old, FS::joinPaths(oldIndexFolder, manifestName)); !read)
        qWarning() << "Error while parsing old manifest: " << read.error();

    // A file both versions name stays where it is: neither downloaded again nor removed.
    for (auto it = m_pack.files.begin(); it != m_pack.files.end();) {
        if (!old.files.contains(it.key())) {
            ++it;
            continue;
        }
        qDebug() << "Removed file at" << it->targetFolder << "with id" << it.key() << "from list of downloads";
        // The key is used before erase invalidates the iterator, and erase returns the position to
        // continue from.
        old.files.remove(it.key());
        it = m_pack.files.erase(it);
    }
    // What the old version's override folder brought goes too (saves only when the user agrees).
    const QString oldGame = m_existing->gameFolder();
    // The SHA-256 recorded for each override goes along with its path; a path without a record
    // gets an empty digest.
    const QHash<QString, QByteArray> placed = OverrideDigests::read(oldIndexFolder);
    for (const QString &path : OverrideList::read(QStringLiteral("overrides"), oldIndexFolder))
        m_update.oldFiles().plan(*this, oldGame, path, false,
                                 {QCryptographicHash::Sha256, placed.value(path)});
    fetchOldFiles(old.files.keys());
}

// The names and hashes of the old files have to be fetched by id before their removal can be
// planned. Success leads to oldFilesFetched; failure and abort lead to the question whether to
// update without removing them.
void FlameCreationTask::fetchOldFiles(const QList<qint32> &fileIds)
{
    QStringList ids;
    for (const qint32 id : fileIds)
        ids << QString::number(id);
    // The records are read on a worker before the job succeeds; a reply that does not read
    // leaves the reason there and is logged with it.
    const auto files = ResourceAPI::readOnWorker<QList<ModPlatform::IndexedVersion>>(
        FlameAPI().filesTask(ids), [](const QByteArray &reply, const std::atomic_bool &stop) {
            auto records = FlamePackFiles::readFileRecords(reply, stop);
            if (!records && !stop) {
                qWarning() << "Error while parsing JSON response from Flame files task:" << records.error();
                qWarning() << reply;
            }
            return records;
        });
    m_updateJob = files.job;
    connect(files.job.get(), &Task::succeeded, this,
            [this, reading = files.reading] { oldFilesFetched(reading->value); });
    connect(files.job.get(), &Task::failed, this, [this](const QString &reason) {
        askAfterFetchFailure(reason);
    });
    // Reached only when the job is aborted from elsewhere: stopJobs disconnects it from this task
    // before aborting it.
    connect(files.job.get(), &Task::aborted, this, [this] {
        askToContinue(tr("Failed to fetch the old files."),
                      tr("We couldn't fetch the old files because the task was aborted. This may cause some of "
                         "the files to be duplicated. Do you want to continue?"));
    });
    // Started after the handlers are connected, so that even an immediate end is noticed.
    files.job->start();
}

void FlameCreationTask::oldFilesFetched(const Expected<QList<ModPlatform::IndexedVersion>> &records)
{
    m_updateJob.reset();
    // The wait for the reply gave the instance time to disappear, so this is tested before its
    // game folder is asked for below.
    if (!m_existing) {
        emitFailed(tr("The instance to update was removed meanwhile."));
        return;
    }
    if (!records) {
        askAfterFetchFailure(records.error());
        return;
    }
    const QString oldGame = m_existing->gameFolder();
    for (const ModPlatform::IndexedVersion &record : *records) {
        // The name comes from a reply and is about to become part of a path in the old game
        // folder. One that is refused as a plain name is skipped with a warning, and that file
        // stays.
        const auto name = ModPlatform::plainFileName(record.fileName);
        if (!name) {
            addWarning(tr("Not removing an old pack file: %1").arg(name.error()));
            continue;
        }
        // The platform's hash of the file the older manifest names tells whether it is unchanged.
        OldPackFiles::Digest digest;
        // The hex text becomes raw bytes, so "0aff" gives the two bytes 0x0A and 0xFF. With
        // another hash type the digest keeps its default value.
        if (record.hashType == QLatin1String("sha1") || record.hashType == QLatin1String("md5")) {
            digest = {record.hashType == QLatin1String("sha1") ? QCryptographicHash::Sha1
                                                               : QCryptographicHash::Md5,
                      QByteArray::fromHex(record.hash.toLatin1())};
        }
        m_update.oldFiles().plan(*this, oldGame, FS::joinPaths(QStringLiteral("mods"), *name), true, digest);
    }
    overrideInstance();
}

// Commits the task to an update. m_existing only means that a candidate was found; m_updating, set
// here, is what later steps test to keep the user's settings and memory and to filter the
// removals.
void FlameCreationTask::overrideInstance()
{
    if (!m_existing) {
        emitFailed(tr("The instance to update was removed meanwhile."));
        return;
    }
    setOverrideExisting(true);
    const QString folder = QFileInfo(m_existing->instanceRoot()).fileName();
    if (!folder.isEmpty())
        setOverrideId(folder);
    qDebug() << "Will override instance!";
    m_updating = m_existing;
    createInstance();
}

// Reduces the staging folder to the manifest and the overrides and moves both to their final
// places. The order matters: the overrides are set aside, the rest is cleared, the manifest goes
// to the index folder, and the overrides are listed and checked before they become the game
// folder.
void FlameCreationTask::createInstance()
{
    const QString indexFolder = FS::joinPaths(stagingPath(), flameIndexFolder);
    const QString manifestPath = FS::joinPaths(stagingPath(), manifestName);
    // For an update the manifest is already loaded, and removeOldFiles may have taken out the
    // files both versions share. Reading it again would bring those back as downloads.
    if (!m_pack.loaded) {
        if (auto read = Flame::readManifestFile(m_pack, manifestPath); !read) {
            emitFailed(tr("Could not understand pack manifest:\n") + read.error());
            return;
        }
    }

    // Of the archive only the manifest and the overrides count. The overrides are set aside
    // under a name of their own first: the manifest may name a folder anywhere in the archive.
    QString overrides;
    if (!m_pack.overrides.isEmpty()) {
        // The folder name is text from the manifest, so it is confined to the staging folder
        // before anything is moved by it.
        const auto named = FS::confinedPath(stagingPath(), m_pack.overrides);
        if (!named) {
            emitFailed(tr("The overrides has a path that leads to an arbitrary location (%1). This is a security "
                          "risk and isn't allowed.")
                           .arg(m_pack.overrides));
            return;
        }
        if (QFileInfo(*named).isDir()) {
            overrides = FS::unusedPath(FS::joinPaths(stagingPath(), QStringLiteral(".overrides")));
            if (!FS::movePath(*named, overrides)) {
                emitFailed(tr("Could not rename the overrides folder:\n") + m_pack.overrides);
                return;
            }
        } else {
            addWarning(tr("The specified overrides folder (%1) is missing. Maybe the modpack was already used before?")
                           .arg(m_pack.overrides));
        }
    }
    if (const auto kept = PackContent::keepOnly(stagingPath(), {manifestName, QFileInfo(overrides).fileName()});
        !kept) {
        emitFailed(kept.error());
        return;
    }

    // The next update of this instance learns from it which files this version installed.
    const QString keptManifest = FS::joinPaths(indexFolder, manifestName);
    if (!FS::makeParentFolder(keptManifest) || !FS::movePath(manifestPath, keptManifest))
        addWarning(tr("Could not keep the pack manifest as %1: a later update cannot tell which files this "
                      "version installed.")
                       .arg(keptManifest));

    if (!overrides.isEmpty()) {
        // Written before the move, because the path in overrides no longer exists afterwards.
        // finishInstall reads the list back, and so does removeOldFiles at the next update.
        if (const auto listed = OverrideList::write(QStringLiteral("overrides"), indexFolder, overrides); !listed) {
            emitFailed(listed.error());
            return;
        }
        // Links are judged where they are to lie: a link that stayed inside a deep folder of the
        // archive may lead out of the one-level game folder.
        const QString root = QFileInfo(stagingPath()).canonicalFilePath();
        ZLRZip::LinkFreePaths way(root);
        if (const auto ready = way.prepareMove(overrides, FS::joinPaths(root, m_rootName)); !ready) {
            emitFailed(ready.error());
            return;
        }
        if (!FS::movePath(overrides, gameFolder())) {
            emitFailed(tr("Could not rename the overrides folder:\n") + m_pack.overrides);
            return;
        }
    }
    checkUntrustedMods();
}

// Asks about files below mods that came in the archive itself. It has to run after the overrides
// are in place and before the download, which would add the pack's listed files to the same
// folder. With m_trusted set or no such files, it goes straight on.
void FlameCreationTask::checkUntrustedMods()
{
    QStringList files;
    if (!m_trusted) {
        files = FlamePackFiles::filesBelow(gameFolder(), QStringLiteral("mods"));
    }
    if (files.isEmpty()) {
        buildInstance();
        return;
    }
    const bool trusted = ModpackPrompter::current().confirmUntrustedFiles(files);
    // The task may have been aborted while the user was deciding.
    if (!isRunning())
        return;
    if (trusted)
        buildInstance();
    else
        emitAborted();
}

void FlameCreationTask::buildInstance()
{
    std::optional<Flame::ManifestLoader> loader;
    // The last entry that parses wins: for a readable, an unknown and another readable id, the
    // third is used and the second only gives a warning.
    for (const Flame::LoaderEntry &entry : std::as_const(m_pack.game.modLoaders)) {
        if (auto parsed = Flame::parseLoaderId(entry.id))
            loader = parsed;
        else
            addWarning(tr("Unknown mod loader in manifest: %1").arg(entry.id));
    }

    const QString settingsPath = FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg"));
    // The staged folder is merged over the instance being updated: the user's settings stay.
    if (m_updating) {
        // Done before the settings object below is opened on instance.cfg in the staging folder,
        // so that it starts from the kept settings.
        if (const auto kept = m_update.keepInstanceSettings(m_updating->instanceRoot(), stagingPath());
            !kept) {
            emitFailed(kept.error());
            return;
        }
    }
    auto settings = std::make_unique<INISettingsObject>(settingsPath);
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
    // Saving is held back until completeInstance resumes it, so that the changes of the steps in
    // between are written together.
    m_instance->settingsObject()->suspendSave();

    m_gameVersion = m_pack.game.version;
    // A version "1.20.." becomes "1.20". This has to happen before the component is set and before
    // a recommended loader is looked up by m_gameVersion.
    if (m_gameVersion.endsWith(QLatin1Char('.'))) {
        static const QRegularExpression trailingDots(QStringLiteral("[.]+$"));
        m_gameVersion.remove(trailingDots);
        addWarning(tr("Mysterious trailing dots removed from Minecraft version while importing pack."));
    }
    PackProfile *components = m_instance->packProfile();
    components->markBuiltFromScratch();
    components->assignComponentVersion(gameUid, m_gameVersion, true);

    if (!loader) {
        completeInstance({}, {});
        return;
    }
    // The uid is copied into the callback, since the local loader is gone by the time a delayed
    // version arrives.
    withLoaderVersion(*loader, [this, uid = loader->uid](const QString &version) { completeInstance(uid, version); });
}

// Passes the loader version to next, at once for a fixed version and after the version list has
// loaded for "recommended". Where no version can be given, the task is failed here and next is not
// called, so a caller needs no error handling of its own.
void FlameCreationTask::withLoaderVersion(const Flame::ManifestLoader &loader,
                                          std::function<void(const QString &version)> next)
{
    if (loader.version != QLatin1String("recommended")) {
        if (loader.version.isEmpty()) {
            emitFailed(tr("No loader version set for modpack!"));
            return;
        }
        next(loader.version);
        return;
    }
    Meta::Index *index = AppServices::metaIndexInUse();
    const Meta::VersionList::Ptr list = index ? index->versionList(loader.uid) : nullptr;
    if (!list) {
        emitFailed(tr("Failed to get local metadata index for %1").arg(loader.uid));
        return;
    }
    // The list arrives later; the task waits for it without a nested event loop.
    m_loaderLoad = list->loadIfNeeded(this, [this, list, loader, next = std::move(next)] {
        m_loaderLoad.reset();
        // The task may have ended during the load; next would otherwise go on building the
        // instance.
        if (!isRunning())
            return;
        const Meta::Version::Ptr chosen = FlamePackFiles::recommendedLoader(*list, loader.type, m_gameVersion);
        if (!chosen) {
            emitFailed(tr("Failed to find version for %1 loader").arg(loader.type));
            return;
        }
        next(chosen->versionId());
    });
}

// Finishes the staged instance and writes it out before any file id is resolved. An empty loader
// uid means a pack without a usable loader, and then only the game component is set.
void FlameCreationTask::completeInstance(const QString &loaderUid, const QString &loaderVersion)
{
    PackProfile *components = m_instance->packProfile();
    if (!loaderUid.isEmpty())
        components->assignComponentVersion(loaderUid, loaderVersion, false);
    applyIconAndMemory();
    importJarMods();
    // importJarMods returns nothing and signals failure by ending the task, so the running state
    // is the only sign of it.
    if (!isRunning())
        return;
    setManagedPack(m_instance.get());
    m_instance->assignName(composedName());
    const bool saved = components->flushPendingSave();
    // Resumed before the result is tested, so that the settings are not left suspended when the
    // component list could not be written.
    m_instance->settingsObject()->resumeSave();
    if (!saved) {
        emitFailed(tr("Could not write the component list of the new instance in %1.").arg(stagingPath()));
        return;
    }
    resolveFiles();
}

void FlameCreationTask::applyIconAndMemory()
{
    // Only the default icon is replaced by one derived from the pack's name; a chosen icon stays.
    if (iconKey() == QLatin1String("default"))
        setIconKey(FlamePackFiles::iconKeyFor(m_pack.name));
    m_instance->assignIcon(iconKey());

    // An update keeps the memory the user chose for the instance.
    if (m_updating || m_pack.game.recommendedRam <= 0)
        return;
    const quint64 physical = m_physicalMemoryMiB ? m_physicalMemoryMiB : MachineInfo::physicalMemoryMiB();
    // On a machine with 16384 MiB the limit is 14745.6: a recommendation of 8192 is kept, while
    // 16000 is cut to 14745, as the conversion to int drops the fraction. A nonzero
    // m_physicalMemoryMiB takes precedence over the measured size.
    const double limit = 0.9 * double(physical);
    int memory = m_pack.game.recommendedRam;
    // An unknown machine size (0) is no reason to give the game nothing.
    if (physical > 0 && memory > limit) {
        addWarning(tr("The recommended memory of the modpack exceeds 90% of your system RAM—reducing it from %1 MiB "
                      "to %2 MiB!")
                       .arg(memory)
                       .arg(QString::number(limit, 'g', QLocale::FloatingPointShortest)));
        memory = int(limit);
    }
    SettingsObject *settings = m_instance->settingsObject();
    settings->setValue(QStringLiteral("OverrideMemory"), true);
    settings->setValue(QStringLiteral("MaxMemAlloc"), memory);
}

// Hands the files of the pack's jarmods folder to the component list and then deletes the folder
// from the staged game. QDir::Files leaves subfolders out of the import. The folder is removed
// only after the import succeeded.
void FlameCreationTask::importJarMods()
{
    const QString folder = FS::joinPaths(gameFolder(), QStringLiteral("jarmods"));
    if (!QFileInfo(folder).isDir())
        return;
    qDebug() << "Found jarmods:";
    QStringList paths;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        qDebug() << file.fileName();
        paths << file.absoluteFilePath();
    }
    if (!m_instance->packProfile()->importJarMods(paths)) {
        emitFailed(tr("Could not add the jar mods of the pack from %1.").arg(folder));
        return;
    }
    FS::removePath(folder);
}

// Records where the instance came from. The name stored here is what executeTask later searches
// with findByManagedPackName: the manifest's name when a pack id is known, the composed name with
// empty ids otherwise.
void FlameCreationTask::setManagedPack(BaseInstance *instance)
{
    if (m_packId.isEmpty())
        instance->markManagedPack(QStringLiteral("flame"), QString(), composedName(), QString(), QString());
    else
        instance->markManagedPack(QStringLiteral("flame"), m_packId, m_pack.name, m_packVersionId, m_pack.version);
}

// Has the project and file ids of m_pack resolved into file records. m_resolver owns the task, and
// idResolverSucceeded takes the results from it.
void FlameCreationTask::resolveFiles()
{
    m_resolver = makeShared<Flame::FileResolvingTask>(m_pack);
    Flame::FileResolvingTask *resolver = m_resolver.get();
    connect(resolver, &Task::succeeded, this, &FlameCreationTask::idResolverSucceeded);
    connect(resolver, &Task::failed, this, [this](const QString &reason) {
        m_resolver.reset();
        emitFailed(tr("Unable to resolve mod IDs:\n") + reason);
    });
    connect(resolver, &Task::aborted, this, [this] {
        if (isRunning())
            emitAborted();
    });
    connect(resolver, &Task::progress, this, &Task::setProgress);
    connect(resolver, &Task::status, this, &Task::setStatus);
    connect(resolver, &Task::details, this, &Task::setDetails);
    connect(resolver, &Task::stepProgress, this, &FlameCreationTask::propagateStepProgress);
    resolver->start();
}

// Brings the file names into one plain form before anything else uses them, then lets the user
// choose among the optional files. Later steps build paths from these names and compare them, so
// the check cannot be moved behind them.
void FlameCreationTask::idResolverSucceeded()
{
    m_files = m_resolver->results();
    // A file CurseForge gave no record of can be neither downloaded nor asked for by name.
    QStringList undescribed;
    for (FileRef &file : m_files) {
        if (file.version.fileName.isEmpty()) {
            // Gathered instead of failing at the first one, so that the message names every such
            // file of the pack.
            undescribed << tr("file %1 of project %2").arg(file.fileId).arg(file.projectId);
            continue;
        }
        // One plain name from here on: offered, compared, stored and recorded alike.
        const auto name = ModPlatform::plainFileName(file.version.fileName);
        if (!name) {
            emitFailed(name.error());
            return;
        }
        file.version.fileName = *name;
    }
    if (!undescribed.isEmpty()) {
        emitFailed(tr("CurseForge has no record of these files of the pack: %1").arg(undescribed.join(QStringLiteral(", "))));
        return;
    }

    QStringList optional;
    for (const FileRef &file : std::as_const(m_files))
        if (!file.required)
            optional << FS::joinPaths(file.targetFolder, file.version.fileName);
    if (!optional.isEmpty()) {
        const std::optional<QStringList> kept = ModpackPrompter::current().chooseOptionalFiles(optional);
        if (!isRunning())
            return;
        // No value means the choice was cancelled and ends the task; an empty list means that none
        // of the optional files is wanted, and the installation goes on.
        if (!kept) {
            emitAborted();
            return;
        }
        m_selectedOptionalMods = *kept;
    }
    sortFiles();
}

// Notes the files that are not mods for validateOtherResources, then separates the files
// CurseForge does not let the launcher download. Without any of those, the download starts at
// once.
void FlameCreationTask::sortFiles()
{
    for (const FileRef &file : std::as_const(m_files))
        if (file.pack.resourceType != ModPlatform::ResourceType::Mod)
            m_otherResources.append({file.version.fileName, file.targetFolder});
    QList<BlockedMod> blocked =
        FlamePackPlacement::blockedFiles(m_files, [this](const FileRef &file) { return keepsOptional(file); });
    if (blocked.isEmpty()) {
        setupDownloadJob();
        return;
    }
    qWarning() << "Blocked mods found, displaying mod list";
    // Set before asking, since the answer may arrive before askBlockedFiles returns and
    // blockedFilesAnswered ignores one that is not awaited.
    m_awaitingBlockedFiles = true;
    const BlockedFilesQuestion question{
        tr("Blocked mods found"),
        tr("The following files are not available for download in third party launchers.<br/>You will need to "
           "manually download them and add them to the instance."),
        blocked, QStringLiteral("sha1")};
    // The question may outlive the task: the QPointer becomes null when the task is destroyed, and
    // the answer is then dropped.
    ModpackPrompter::current().askBlockedFiles(
        question, [task = QPointer<FlameCreationTask>(this)](bool accepted, const QList<BlockedMod> &files) {
            if (task)
                task->blockedFilesAnswered(accepted, files);
        });
}

void FlameCreationTask::blockedFilesAnswered(bool accepted, const QList<BlockedMod> &files)
{
    // An answer that comes after the task was aborted, or a second one, changes nothing.
    if (!std::exchange(m_awaitingBlockedFiles, false) || !isRunning())
        return;
    if (!accepted) {
        m_resolver.reset();
        emitAborted();
        return;
    }
    qDebug() << "Post dialog blocked mods list:" << files;
    copyBlockedMods(files);
    setupDownloadJob();
}

// Copies the files the user fetched by hand into the staged game folder. A file that cannot be
// copied gives a warning and does not fail the task.
void FlameCreationTask::copyBlockedMods(const QList<BlockedMod> &blockedMods)
{
    setStatus(tr("Copying Blocked Mods..."));
    // The copying runs within this call and not as a job that stopJobs could end, so abort() is
    // refused until it is done.
    setAbortable(false);
    setProgress(0, blockedMods.size());
    const QStringList warnings = placement().copyBlockedFiles(blockedMods, [this](int done, int total) {
        setStatus(tr("Copying Blocked Mods (%1 out of %2 are done)").arg(done).arg(total));
        setProgress(done, total);
    });
    for (const QString &warning : warnings)
        addWarning(warning);
    setAbortable(true);
}

// Gathers the downloads in one job. Its success leads to validateOtherResources, while a failed
// job fails the whole task, since the pack would be incomplete.
void FlameCreationTask::setupDownloadJob()
{
    AppServices *services = AppServices::instance();
    m_downloadJob = makeShared<NetJob>(QStringLiteral("Mod Download Flame"), services ? services->network() : nullptr);
    const auto added = placement().addDownloads(*m_downloadJob, m_files,
                                                [this](const FileRef &file) { return keepsOptional(file); });
    if (!added) {
        emitFailed(added.error());
        return;
    }

    NetJob *job = m_downloadJob.get();
    connect(job, &Task::succeeded, this, [this] {
        m_downloadJob.reset();
        validateOtherResources();
    });
    connect(job, &Task::failed, this, [this](const QString &reason) {
        m_downloadJob.reset();
        emitFailed(reason);
    });
    connect(job, &Task::aborted, this, [this] {
        if (isRunning())
            emitAborted();
    });
    connect(job, &Task::progress, this, [this](qint64 current, qint64 total) {
        setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
        setProgress(current, total);
    });
    connect(job, &Task::stepProgress, this, &FlameCreationTask::propagateStepProgress);
    setStatus(tr("Downloading mods..."));
    job->start();
}

// Has to follow the download, as it works on the files now lying in the game folder, and precede
// writeMetadata, which needs the mods found by content.
void FlameCreationTask::validateOtherResources()
{
    qDebug() << "Validating whether other resources are in the right place";
    const FlamePackPlacement::Placed placed = placement().placeOtherResources(m_otherResources);
    m_modsFoundByContent = placed.modsFoundByContent;
    for (const QString &warning : placed.warnings)
        addWarning(warning);
    writeMetadata();
}

void FlameCreationTask::writeMetadata()
{
    // A setting of 0 or less still gives one task at a time.
    const Task::Ptr job = placement().metadataJob(
        m_files, m_modsFoundByContent, std::max(1, AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"))));
    m_updateJob = job;
    // Connected to finished rather than succeeded: missing metadata costs only a warning, and the
    // installation goes on either way.
    connect(job.get(), &Task::finished, this, [this] {
        // Empties the member before the next step while done keeps the job alive for its result
        // and reason.
        const Task::Ptr done = std::exchange(m_updateJob, {});
        if (!done->wasSuccessful())
            addWarning(tr("Could not write every metadata record of the pack's mods: %1").arg(done->failReason()));
        finishInstall();
    });
    job->start();
}

void FlameCreationTask::finishInstall()
{
    if (!isRunning())
        return;
    // The old version's files are only listed here (filesToRemove): they go when the staging
    // folder is committed over the instance, so a failure before that leaves it untouched.
    if (m_updating || overrideExisting())
        setAbortable(false);
    // Filtered before the check below is built, because the check is given the list as it stands
    // at that moment.
    if (m_updating)
        setFilesToRemove(FlamePackFiles::notStagedAgain(filesToRemove(), m_updating->instanceRoot(), stagingPath()));
    const QString indexFolder = FS::joinPaths(stagingPath(), flameIndexFolder);
    auto check = makeShared<PackFileCheck>(
        PackFileCheck::Placed{indexFolder, gameFolder(),
                              OverrideList::read(QStringLiteral("overrides"), indexFolder)},
        m_update.oldFiles(), filesToRemove());
    m_fileCheck = check;
    // The handler captures a plain pointer: a shared one held by the check's own connection would
    // keep the check alive through itself. m_fileCheck owns it until filesChecked.
    connect(check.get(), &Task::succeeded, this,
            [this, done = check.get()] { filesChecked(done->judged()); });
    connect(check.get(), &Task::failed, this, [this](const QString &reason) { emitFailed(reason); });
    connect(check.get(), &Task::aborted, this, [this] {
        if (isRunning())
            emitAborted();
    });
    connect(check.get(), &Task::status, this, &Task::setStatus);
    check->start();
}

// Takes over the verdict on the old files and starts the last step, the download of the game's own
// files.
void FlameCreationTask::filesChecked(const OldPackFiles::Judged &judged)
{
    m_update.setJudged(judged);
    setFilesToRemove(judged.removals);
    // Released only after both uses of judged, which may refer to data inside the check.
    m_fileCheck.reset();
    runGameFilesDownload(m_instance.get());
}

// Leaves the preparation to m_update, which holds the verdict stored by filesChecked, so it is
// meant to run after that step.
Expected<void> FlameCreationTask::prepareCommit(const QString &instanceRoot)
{
    return m_update.prepareCommit(*this, instanceRoot, stagingPath());
}
