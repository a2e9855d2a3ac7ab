#include "modplatform/flame/FlameCreationTask.h"

#include "core/AppServices.h"
#include "core/MachineInfo.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "core/tasks/ConcurrentTask.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "minecraft/resources/LocalResourceUtils.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/world/World.h"
#include "modplatform/ModpackPrompter.h"
#include "modplatform/OverrideList.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlamePackFiles.h"
#include "net/ChecksumValidator.h"
#include "net/WebUrl.h"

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
    for (const Task::Ptr &job : {m_updateJob, m_loaderLoad, Task::Ptr(m_downloadJob), Task::Ptr(m_resolver)}) {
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

Expected<QString> FlameCreationTask::packFilePath(const QString &targetFolder, const QString &fileName,
                                                  bool disabled) const
{
    const QString relative = targetFolder.isEmpty() ? fileName : FS::joinPaths(targetFolder, fileName);
    return FS::confinedPath(gameFolder(), disabled ? relative + QStringLiteral(".disabled") : relative);
}

bool FlameCreationTask::keepsOptional(const FileRef &file) const
{
    return file.required ||
           m_selectedOptionalMods.contains(FS::joinPaths(file.targetFolder, file.version.fileName));
}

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
    m_rootName = QFileInfo(existing->gameFolder()).fileName();

    if (!Flame::readManifestFile(m_pack, FS::joinPaths(stagingPath(), manifestName))) {
        m_pack = {};
        createInstance();
        return;
    }

    const QString versionName = existing->managedPackVersionName();
    const QString suffix = versionName.isEmpty() ? QString() : tr(" (version %1)").arg(versionName);
    if (askSimilarPack()) {
        switch (askSimilarPackAction(suffix)) {
        case SimilarPackAction::CreateNew:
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
    if (!QFileInfo::exists(oldIndex)) {
        askToContinue(tr("No index file."),
                      tr("We couldn't find a suitable index file for the older version. This may cause some of the "
                         "files to be duplicated. Do you want to continue?"));
        return;
    }
    removeOldFiles();
}

void FlameCreationTask::askToContinue(const QString &title, const QString &text)
{
    // The same OK-or-Cancel warning as for a missing index.
    const bool goOn = ModpackPrompter::current().confirmWithoutOldIndex(title, text);
    if (!isRunning())
        return;
    if (goOn)
        overrideInstance();
    else
        emitAborted();
}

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
        old.files.remove(it.key());
        it = m_pack.files.erase(it);
    }
    // What the old version's override folder brought goes too (saves only when the user agrees).
    const QString oldGame = m_existing->gameFolder();
    for (const QString &path : OverrideList::read(QStringLiteral("overrides"), oldIndexFolder))
        planOldFileRemoval(oldGame, path, false);
    fetchOldFiles(old.files.keys());
}

void FlameCreationTask::fetchOldFiles(const QList<qint32> &fileIds)
{
    QStringList ids;
    for (const qint32 id : fileIds)
        ids << QString::number(id);
    ResourceAPI::BufferedJob files = FlameAPI().filesTask(ids);
    m_updateJob = files.job;
    connect(files.job.get(), &Task::succeeded, this,
            [this, response = files.response] { oldFilesFetched(*response); });
    connect(files.job.get(), &Task::failed, this, [this](const QString &reason) {
        askToContinue(tr("Failed to fetch the old files."),
                      tr("We couldn't fetch the old files because: %1. This may cause some of the files to be "
                         "duplicated. Do you want to continue?")
                          .arg(reason));
    });
    connect(files.job.get(), &Task::aborted, this, [this] {
        askToContinue(tr("Failed to fetch the old files."),
                      tr("We couldn't fetch the old files because the task was aborted. This may cause some of "
                         "the files to be duplicated. Do you want to continue?"));
    });
    files.job->start();
}

void FlameCreationTask::oldFilesFetched(const QByteArray &reply)
{
    m_updateJob.reset();
    if (!m_existing) {
        emitFailed(tr("The instance to update was removed meanwhile."));
        return;
    }
    const auto records = FlamePackFiles::readFileRecords(reply);
    if (!records) {
        qWarning() << "Error while parsing JSON response from Flame files task:" << records.error();
        qWarning() << reply;
        askToContinue(tr("Failed to fetch the old files."),
                      tr("We couldn't fetch the old files because: %1. This may cause some of the files to be "
                         "duplicated. Do you want to continue?")
                          .arg(records.error()));
        return;
    }
    const QString oldGame = m_existing->gameFolder();
    for (const ModPlatform::IndexedVersion &record : *records) {
        const auto name = ModPlatform::plainFileName(record.fileName);
        if (!name) {
            addWarning(tr("Not removing an old pack file: %1").arg(name.error()));
            continue;
        }
        planOldFileRemoval(oldGame, FS::joinPaths(QStringLiteral("mods"), *name), true);
    }
    overrideInstance();
}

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

void FlameCreationTask::createInstance()
{
    const QString indexFolder = FS::joinPaths(stagingPath(), flameIndexFolder);
    const QString manifestPath = FS::joinPaths(stagingPath(), manifestName);
    if (!m_pack.loaded) {
        if (auto read = Flame::readManifestFile(m_pack, manifestPath); !read) {
            emitFailed(tr("Could not understand pack manifest:\n") + read.error());
            return;
        }
    }

    // The next update of this instance learns from it which files this version installed.
    const QString keptManifest = FS::joinPaths(indexFolder, manifestName);
    if (!FS::makeParentFolder(keptManifest) || !FS::movePath(manifestPath, keptManifest))
        addWarning(tr("Could not keep the pack manifest as %1: a later update cannot tell which files this "
                      "version installed.")
                       .arg(keptManifest));

    if (!m_pack.overrides.isEmpty()) {
        const auto overrides = FS::confinedPath(stagingPath(), m_pack.overrides);
        if (!overrides) {
            emitFailed(tr("The overrides has a path that leads to an arbitrary location (%1). This is a security "
                          "risk and isn't allowed.")
                           .arg(m_pack.overrides));
            return;
        }
        if (QFileInfo(*overrides).isDir()) {
            OverrideList::write(QStringLiteral("overrides"), indexFolder, *overrides);
            if (!FS::movePath(*overrides, gameFolder())) {
                emitFailed(tr("Could not rename the overrides folder:\n") + m_pack.overrides);
                return;
            }
        } else {
            addWarning(tr("The specified overrides folder (%1) is missing. Maybe the modpack was already used before?")
                           .arg(m_pack.overrides));
        }
    }
    checkUntrustedMods();
}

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
    for (const Flame::LoaderEntry &entry : std::as_const(m_pack.game.modLoaders)) {
        if (auto parsed = Flame::parseLoaderId(entry.id))
            loader = parsed;
        else
            addWarning(tr("Unknown mod loader in manifest: %1").arg(entry.id));
    }

    auto settings = std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg")));
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
    m_instance->settingsObject()->suspendSave();

    m_gameVersion = m_pack.game.version;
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
    withLoaderVersion(*loader, [this, uid = loader->uid](const QString &version) { completeInstance(uid, version); });
}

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

void FlameCreationTask::completeInstance(const QString &loaderUid, const QString &loaderVersion)
{
    PackProfile *components = m_instance->packProfile();
    if (!loaderUid.isEmpty())
        components->assignComponentVersion(loaderUid, loaderVersion, false);
    applyIconAndMemory();
    importJarMods();
    if (!isRunning())
        return;
    setManagedPack(m_instance.get());
    m_instance->assignName(composedName());
    const bool saved = components->flushPendingSave();
    m_instance->settingsObject()->resumeSave();
    if (!saved) {
        emitFailed(tr("Could not write the component list of the new instance in %1.").arg(stagingPath()));
        return;
    }
    resolveFiles();
}

void FlameCreationTask::applyIconAndMemory()
{
    if (iconKey() == QLatin1String("default"))
        setIconKey(FlamePackFiles::iconKeyFor(m_pack.name));
    m_instance->assignIcon(iconKey());

    // An update keeps the memory the user chose for the instance.
    if (m_updating || m_pack.game.recommendedRam <= 0)
        return;
    const quint64 physical = m_physicalMemoryMiB ? m_physicalMemoryMiB : MachineInfo::physicalMemoryMiB();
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

void FlameCreationTask::setManagedPack(BaseInstance *instance)
{
    if (m_packId.isEmpty())
        instance->markManagedPack(QStringLiteral("flame"), QString(), composedName(), QString(), QString());
    else
        instance->markManagedPack(QStringLiteral("flame"), m_packId, m_pack.name, m_packVersionId, m_pack.version);
}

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

void FlameCreationTask::idResolverSucceeded()
{
    m_files = m_resolver->results();
    // A file CurseForge gave no record of can be neither downloaded nor asked for by name.
    QStringList undescribed;
    for (FileRef &file : m_files) {
        if (file.version.fileName.isEmpty()) {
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
        if (!kept) {
            emitAborted();
            return;
        }
        m_selectedOptionalMods = *kept;
    }
    sortFiles();
}

void FlameCreationTask::sortFiles()
{
    QList<BlockedMod> blocked;
    for (const FileRef &file : std::as_const(m_files)) {
        if (file.pack.resourceType != ModPlatform::ResourceType::Mod)
            m_otherResources.append({file.version.fileName, file.targetFolder});
        if (!Flame::FileResolvingTask::isBlocked(file.version))
            continue;
        BlockedMod mod;
        mod.name = file.version.fileName;
        mod.websiteUrl = QStringLiteral("%1/download/%2").arg(file.pack.websiteUrl).arg(file.fileId);
        mod.hash = file.version.hash;
        mod.targetFolder = file.targetFolder;
        mod.disabled = !keepsOptional(file);
        blocked.append(mod);
    }
    if (blocked.isEmpty()) {
        setupDownloadJob();
        return;
    }
    qWarning() << "Blocked mods found, displaying mod list";
    const bool accepted = ModpackPrompter::current().findBlockedFiles(
        tr("Blocked mods found"),
        tr("The following files are not available for download in third party launchers.<br/>You will need to "
           "manually download them and add them to the instance."),
        blocked, QStringLiteral("sha1"));
    if (!isRunning())
        return;
    if (!accepted) {
        m_resolver.reset();
        emitAborted();
        return;
    }
    qDebug() << "Post dialog blocked mods list:" << blocked;
    copyBlockedMods(blocked);
    setupDownloadJob();
}

void FlameCreationTask::copyBlockedMods(const QList<BlockedMod> &blockedMods)
{
    setStatus(tr("Copying Blocked Mods..."));
    setAbortable(false);
    const int total = int(blockedMods.size());
    int done = 0;
    setProgress(0, total);
    QStringList missing;
    for (const BlockedMod &mod : blockedMods) {
        if (!mod.matched) {
            qDebug() << mod.name << "was not matched to a local file, skipping copy";
            missing << QStringLiteral("%1 (%2)").arg(mod.name, mod.websiteUrl);
            continue;
        }
        setStatus(tr("Copying Blocked Mods (%1 out of %2 are done)").arg(done).arg(total));
        // The user's own download is copied even when it was to be moved: an abort or a failed
        // commit must never lose it.
        const auto destination = packFilePath(mod.targetFolder, mod.name, mod.disabled);
        const QString target = destination ? *destination : destination.error();
        qDebug() << "Will try to copy" << mod.localPath << "to" << target;
        if (!destination || !FS::makeParentFolder(*destination) || !FS::copy(mod.localPath, *destination).run(false)) {
            qDebug() << "Copy of" << mod.localPath << "to" << target << "Failed";
            addWarning(tr("Could not copy %1 into the instance: %2").arg(mod.localPath, target));
        }
        setProgress(++done, total);
    }
    if (!missing.isEmpty())
        addWarning(tr("These files of the pack were not found and are not installed; download them by hand and add "
                      "them to the instance: %1")
                       .arg(missing.join(QStringLiteral(", "))));
    setAbortable(true);
}

void FlameCreationTask::setupDownloadJob()
{
    AppServices *services = AppServices::instance();
    m_downloadJob = makeShared<NetJob>(QStringLiteral("Mod Download Flame"), services ? services->network() : nullptr);
    for (const FileRef &file : std::as_const(m_files)) {
        if (Flame::FileResolvingTask::isBlocked(file.version))
            continue;
        const auto path = packFilePath(file.targetFolder, file.version.fileName, !keepsOptional(file));
        if (!path) {
            emitFailed(path.error());
            return;
        }
        const QUrl url(file.version.downloadUrl);
        // Addresses come from the platforms' replies: only https is fetched (http only to this
        // machine, where tests serve).
        if (!WebUrl::isHttpsOrLoopback(url)) {
            emitFailed(tr("Refusing to download %1 from %2: not an https address.").arg(file.version.fileName, url.toString()));
            return;
        }
        qDebug() << "Will download" << url << "to" << *path;
        auto request = Net::Request::makeApiFileDownload(url, *path, Net::Request::NoOptions, {});
        if (const auto algorithm = FlamePackFiles::checksumAlgorithm(file.version.hashType); algorithm && !file.version.hash.isEmpty())
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(*algorithm, file.version.hash));
        m_downloadJob->addRequest(request);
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

void FlameCreationTask::validateOtherResources()
{
    qDebug() << "Validating whether other resources are in the right place";
    for (const auto &[fileName, targetFolder] : std::as_const(m_otherResources)) {
        qDebug() << "Checking" << fileName << "...";
        const auto localPath = packFilePath(targetFolder, fileName, false);
        if (!localPath)
            continue;
        const LocalResourceType type = LocalResourceUtils::classifyFile(QFileInfo(*localPath));
        const QString expected = FlamePackFiles::expectedFolder(type);
        if (expected.isEmpty()) {
            qDebug() << "Can't Identify" << fileName << "at" << *localPath << ", leaving it where it is.";
            continue;
        }
        if (type == LocalResourceType::Mod)
            m_modsFoundByContent << fileName;
        QString path = *localPath;
        if (targetFolder == expected) {
            qDebug() << "Target folder of" << fileName << "is correct at" << targetFolder;
        } else {
            qDebug() << "Target folder of" << fileName << "is incorrect, it belongs in" << expected;
            const QString moved = FS::joinPaths(FS::joinPaths(gameFolder(), expected), fileName);
            qDebug() << "Moving" << *localPath << "to" << moved;
            if (FS::makeParentFolder(moved) && FS::movePath(*localPath, moved))
                path = moved;
            else
                addWarning(tr("Could not move %1 to %2, where its content belongs.").arg(*localPath, moved));
        }
        if (type == LocalResourceType::WorldSave)
            installWorld(path);
    }
    writeMetadata();
}

void FlameCreationTask::installWorld(const QString &path)
{
    qDebug() << "Installing World from" << path;
    World world;
    world.scanPath(QFileInfo(path));
    if (!world.isValid()) {
        qDebug() << "World at" << path << "is not valid, skipping install.";
        return;
    }
    if (auto installed = world.installInto(FS::joinPaths(gameFolder(), QStringLiteral("saves"))); !installed)
        addWarning(tr("Could not install the world %1: %2").arg(path, installed.error()));
}

void FlameCreationTask::writeMetadata()
{
    auto job = makeShared<ConcurrentTask>(QStringLiteral("CreateModMetadata"),
                                          std::max(1, AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"))));
    const QDir index(FS::joinPaths(FS::joinPaths(gameFolder(), QStringLiteral("mods")), QStringLiteral(".index")));
    for (const FileRef &file : std::as_const(m_files)) {
        if (file.targetFolder != QLatin1String("mods"))
            continue;
        // A ".zip" among the mods is only recorded as one when its content says it is.
        if (file.version.fileName.endsWith(QLatin1String(".zip")) && !m_modsFoundByContent.contains(file.version.fileName))
            continue;
        job->queueSubtask(makeShared<LocalResourceUpdateTask>(index, file.pack, file.version, true));
    }
    m_updateJob = job;
    connect(job.get(), &Task::finished, this, [this] {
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
    if (m_updating)
        keepFilesStagedAgain(m_updating->instanceRoot());
    runGameFilesDownload(m_instance.get());
}

void FlameCreationTask::keepFilesStagedAgain(const QString &instanceRoot)
{
    // The commit puts the new version's files over the old ones before the removal: a file of
    // the old version that the new one brings again (a new file id under the same name, an
    // override kept) must stay.
    const QDir root(instanceRoot);
    QStringList remove;
    for (const QString &path : filesToRemove()) {
        const QFileInfo staged(FS::joinPaths(stagingPath(), root.relativeFilePath(path)));
        if (!staged.exists() && !staged.isSymLink())
            remove << path;
    }
    setFilesToRemove(remove);
}
