/*
 * Turns one version of an FTB pack into an instance in the staging folder, as a chain of steps
 * each started by the one before it. The manifest is fetched and checked, missing addresses are
 * looked up on CurseForge, blocked files are asked for, then the instance is written and its files
 * are downloaded or copied. m_version carries the data along: the lookup writes its addresses into
 * it, so the download treats both kinds of file alike. m_netJob and m_resolver hold what is
 * running now, and abort() goes by them, so slots clear them before moving on. A failed copy is a
 * warning, other failures end the task.
 */
#include "modplatform/ftb/PackInstallTask.h"

#include "core/AppServices.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/ModLoaderComponents.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/modpacks/ModpackPrompter.h"
#include "net/ChecksumValidator.h"
#include "net/WebUrl.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace FTB {

namespace {

// A version's manifest lists each of its files, with address and checksum: a few MiB for the
// largest packs.
constexpr qint64 manifestSizeCap = 16 * 1024 * 1024;

// Runs on a worker.
Expected<VersionManifest> readManifest(const QByteArray &bytes)
{
    // The same cap is set on the request in executeTask, so a change to the constant reaches both
    // places.
    return ReplyEntries::readObject<VersionManifest>(bytes, QStringLiteral("FTB pack manifest"),
                                                     QStringLiteral("FTB"), manifestSizeCap,
                                                     &readVersionManifest);
}

} // namespace

// The version is given by its name; its id is looked up in the pack's list when the task runs. The
// pack is held by value, so the caller's object may go away.
PackInstallTask::PackInstallTask(const Modpack &pack, const QString &version) : m_pack(pack), m_versionName(version)
{
}

PackInstallTask::~PackInstallTask()
{
    // This has to be done in this destructor: when the one of the base class runs, the members are
    // already destroyed, m_instance among them.
    dropGameFilesDownload();
}

// Passes the request on to whatever is running. The job and the resolver are not set at the same
// time, because each is dropped before the other is started.
bool PackInstallTask::abort()
{
    // Steps that work without a job, such as writing the instance or copying files, switch this
    // off, so they are not cut short halfway.
    if (!isAbortable())
        return false;
    // An aborted job or resolver ends this task through its aborted signal.
    if (m_netJob)
        return m_netJob->abort();
    if (m_resolver)
        return m_resolver->abort();
    // Reached with neither a job nor a resolver, as while the question about blocked files is
    // open. Clearing the flag makes an answer that still arrives count for nothing.
    m_awaitingBlockedFiles = false;
    return InstanceTask::abort();
}

void PackInstallTask::executeTask()
{
    setStatus(tr("Getting the manifest..."));
    // There is nothing to stop until runJob has stored a job that abort() can reach.
    setAbortable(false);
    // The choice is a name but the address needs an id: for pack 79 and a version "1.2.0" whose id
    // is 2150, the request goes to "/modpack/79/2150". If two versions share the name, the first
    // in the list is taken.
    const auto version = std::find_if(m_pack.versions.cbegin(), m_pack.versions.cend(),
                                      [this](const PackVersion &entry) { return entry.name == m_versionName; });
    if (version == m_pack.versions.cend()) {
        emitFailed(tr("Failed to find pack version %1").arg(m_versionName));
        return;
    }

    AppServices *services = AppServices::instance();
    auto job = makeShared<NetJob>(QStringLiteral("FTB::VersionFetch"), services ? services->network() : nullptr);
    const QUrl url(QStringLiteral("%1/modpack/%2/%3")
                       .arg(AppServices::platformServicesInUse().ftbApiBase)
                       .arg(m_pack.id)
                       .arg(version->id));
    // The reply is parsed as part of the download. The result waits in the shared reading object,
    // which the member keeps until the succeeded slot collects it.
    auto [request, reading] = Net::makeReadingDownload<VersionManifest>(
        url, Net::Request::NoOptions,
        [](const QByteArray &bytes, const std::atomic_bool &) { return readManifest(bytes); });
    request->setSizeCap(manifestSizeCap);
    m_manifestReading = reading;
    job->addRequest(request);
    connect(job.get(), &Task::succeeded, this, &PackInstallTask::onManifestDownloadSucceeded);
    connect(job.get(), &Task::failed, this, &PackInstallTask::onManifestDownloadFailed);
    runJob(job);
}

// The shared last step of the manifest and mod downloads. Callers connect their own succeeded and
// failed slots first, since the job is started before this returns.
void PackInstallTask::runJob(const NetJob::Ptr &job)
{
    connect(job.get(), &Task::aborted, this, &PackInstallTask::subtaskAborted);
    connect(job.get(), &Task::progress, this, &PackInstallTask::setProgress);
    connect(job.get(), &Task::stepProgress, this, &PackInstallTask::propagateStepProgress);
    // Stored before start(): an abort must find the job as soon as it runs, and a slot that resets
    // the member must not be followed by this assignment.
    m_netJob = job;
    setAbortable(true);
    job->start();
}

void PackInstallTask::subtaskAborted()
{
    m_netJob.reset();
    m_resolver.reset();
    // A task that has already ended is not ended a second time.
    if (isRunning())
        emitAborted();
}

void PackInstallTask::onManifestDownloadSucceeded()
{
    // Moves the result out of the member, so nothing of this download is left behind whichever way
    // the slot returns.
    const auto reading = std::exchange(m_manifestReading, {});
    m_netJob.reset();
    // The download can succeed and its content still be no readable manifest, so this is a failure
    // of its own.
    if (!reading->value) {
        emitFailed(tr("Could not understand pack manifest:\n%1").arg(reading->value.error()));
        return;
    }
    m_version = std::move(*reading->value);
    // Done before the lookup, so a manifest that cannot be installed costs no further requests and
    // no question to the user.
    if (const auto checked = checkFiles(); !checked) {
        emitFailed(checked.error());
        return;
    }
    resolveMods();
}

// The one base for the check, the downloads and the copies. They have to agree on it, or a path
// that was checked would not be the path that is written.
QString PackInstallTask::gameFolder() const
{
    return FS::joinPaths(stagingPath(), QStringLiteral(".minecraft"));
}

Expected<void> PackInstallTask::checkFiles() const
{
    for (const ManifestFile &file : m_version.files) {
        // Server files are never installed: where they would go does not matter.
        if (file.serverOnly)
            continue;
        // Path and name are judged joined, as they will be used, because either of them could hold
        // a ".." that climbs out of the folder.
        const auto target = FS::confinedPath(gameFolder(), file.path + QLatin1Char('/') + file.name);
        if (!target)
            return Unexpected(tr("Invalid manifest: the file '%1' cannot be placed: %2").arg(file.name, target.error()));
        // An empty address passes here: it marks a file to be found through CurseForge, and
        // onResolveModsSucceeded applies the same rule once the address is known.
        if (!file.url.isEmpty() && !WebUrl::isHttpsOrLoopback(QUrl(file.url)))
            return Unexpected(tr("Invalid manifest: refusing to download the file '%1' from %2: only https addresses "
                                 "are allowed")
                                  .arg(file.name, file.url));
    }
    return {};
}

void PackInstallTask::resolveMods()
{
    setStatus(tr("Resolving mods..."));
    setAbortable(false);
    setProgress(0, 100);
    // This list runs parallel to m_version.files, so each file must append exactly one entry. A
    // server file, a file with an address and a CurseForge file 4567 give -1, -1, 4567.
    m_fileIds.clear();
    Flame::PackManifest manifest;
    for (const ManifestFile &file : std::as_const(m_version.files)) {
        if (file.serverOnly || !file.url.isEmpty()) {
            m_fileIds.append(-1);
            continue;
        }
        // An id the manifest does not give stays 0. With neither an address nor an id there is no
        // way to get the file, so the install ends before the lookup starts.
        if (file.curseForgeFile < 1) {
            emitFailed(tr("Invalid manifest: There's no information available to download the file '%1'!").arg(file.name));
            return;
        }
        Flame::FileRef ref;
        ref.projectId = file.curseForgeProject;
        ref.fileId = file.curseForgeFile;
        ref.required = true;
        ref.targetFolder = QStringLiteral("mods");
        // Files named twice are looked up once and share the answer.
        manifest.files.insert(file.curseForgeFile, ref);
        m_fileIds.append(file.curseForgeFile);
    }

    // Started even when no file needs a lookup, because the install goes on from its succeeded
    // signal.
    m_resolver = makeShared<Flame::FileResolvingTask>(manifest);
    Flame::FileResolvingTask *resolver = m_resolver.get();
    connect(resolver, &Task::succeeded, this, &PackInstallTask::onResolveModsSucceeded);
    connect(resolver, &Task::failed, this, &PackInstallTask::onResolveModsFailed);
    connect(resolver, &Task::aborted, this, &PackInstallTask::subtaskAborted);
    connect(resolver, &Task::progress, this, &PackInstallTask::setProgress);
    connect(resolver, &Task::stepProgress, this, &PackInstallTask::propagateStepProgress);
    setAbortable(true);
    resolver->start();
}

void PackInstallTask::onResolveModsSucceeded()
{
    // The results are taken before the resolver is let go.
    const Flame::FileResolvingTask::Files results = m_resolver ? m_resolver->results() : Flame::FileResolvingTask::Files();
    m_resolver.reset();
    m_blockedMods.clear();
    // The index is the link between an id and its manifest entry, so both lists are walked
    // together.
    for (qsizetype i = 0; i < m_fileIds.size() && i < m_version.files.size(); ++i) {
        const int fileId = m_fileIds.at(i);
        if (fileId < 0)
            continue;
        const Flame::FileRef resolved = results.value(fileId);
        // Without an address the file has to be fetched by hand, from the page put together below:
        // for file 4567 the project's page followed by "/download/4567".
        if (resolved.version.downloadUrl.isEmpty()) {
            BlockedMod blocked;
            blocked.name = resolved.version.fileName;
            blocked.websiteUrl = QStringLiteral("%1/download/%2").arg(resolved.pack.websiteUrl).arg(fileId);
            // The dialog compares SHA-1 hashes: another kind would never match, the name still can.
            if (resolved.version.hashType == QLatin1String("sha1"))
                blocked.hash = resolved.version.hash;
            // A file fetched by hand goes to the folder in the resolver's record, while a
            // downloaded one goes to the path in the manifest.
            blocked.targetFolder = resolved.targetFolder;
            m_blockedMods.append(blocked);
            continue;
        }
        // checkFiles ran before this address was known, so it is checked here.
        if (!WebUrl::isHttpsOrLoopback(QUrl(resolved.version.downloadUrl))) {
            emitFailed(tr("Refusing to download the file '%1' from %2: only https addresses are allowed")
                           .arg(m_version.files.at(i).name, resolved.version.downloadUrl));
            return;
        }
        // From here on the file looks like one whose address came with the manifest. Blocked files
        // keep an empty address, by which the download step passes over them.
        m_version.files[i].url = resolved.version.downloadUrl;
    }
    if (m_blockedMods.isEmpty()) {
        createInstance();
        return;
    }
    askForBlockedFiles();
}

void PackInstallTask::askForBlockedFiles()
{
    qDebug() << "Blocked files found, displaying file list";
    // With nobody to ask, the user learns from the failure which files stopped the install.
    if (!ModpackPrompter::installed()) {
        QStringList files;
        for (const BlockedMod &blocked : std::as_const(m_blockedMods))
            files << QStringLiteral("%1 (%2)").arg(blocked.name, blocked.websiteUrl);
        emitFailed(tr("CurseForge lets only its own website download these files of the pack: %1")
                       .arg(files.join(QStringLiteral(", "))));
        return;
    }
    // Set before asking: an answer given from within the call would otherwise be ignored.
    m_awaitingBlockedFiles = true;
    const BlockedFilesQuestion question{
        tr("Blocked files found"),
        tr("The following files are not available for download in third party launchers.<br/>You will need to "
           "manually download them and add them to the instance."),
        m_blockedMods, QStringLiteral("sha1")};
    // The task can be deleted while the question is open; the guarded pointer is then null and the
    // answer is dropped.
    ModpackPrompter::current().askBlockedFiles(
        question, [task = QPointer<PackInstallTask>(this)](bool accepted, const QList<BlockedMod> &files) {
            if (task)
                task->blockedFilesAnswered(accepted, files);
        });
}

void PackInstallTask::blockedFilesAnswered(bool accepted, const QList<BlockedMod> &files)
{
    // An answer that comes after the user aborted, or a second one, changes nothing.
    if (!m_awaitingBlockedFiles || !isRunning())
        return;
    m_awaitingBlockedFiles = false;
    if (!accepted) {
        // No job or resolver is left at this point, so this ends the task through the base class.
        abort();
        return;
    }
    // The answered list replaces the one that was asked about: copyBlockedMods goes by the matched
    // flag and local path in its entries.
    m_blockedMods = files;
    qDebug() << "Post dialog blocked mods list: " << m_blockedMods;
    createInstance();
}

void PackInstallTask::createInstance()
{
    // Must come before the events are processed below: an abort delivered there is then refused.
    setAbortable(false);
    setStatus(tr("Creating the instance..."));
    // The status reaches the progress window before the files are written.
    QCoreApplication::processEvents();

    auto settings = std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg")));
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
    PackProfile *components = m_instance->packProfile();
    components->markBuiltFromScratch();

    bool haveGame = false;
    // The first "minecraft" target of type "game" sets the game version, and later ones are
    // ignored. Targets "minecraft" 1.20.1 and "forge" 47.2.0 give two components. Loaders without
    // a component id and targets of other types are passed over.
    for (const ManifestTarget &target : std::as_const(m_version.targets)) {
        if (target.type == QLatin1String("game") && target.name == QLatin1String("minecraft") && !haveGame) {
            components->assignComponentVersion(QStringLiteral("net.minecraft"), target.version, true);
            haveGame = true;
        } else if (target.type == QLatin1String("modloader")) {
            const ModPlatform::ModLoaderType loader = ModPlatform::modLoaderFromName(target.name);
            if (const QString uid = ModLoaderComponents::packLoaderUid(loader); !uid.isEmpty())
                components->assignComponentVersion(uid, target.version, false);
        }
    }
    // The component list has to be on disk before the install goes on; if it cannot be written, no
    // mod is downloaded.
    if (!components->flushPendingSave()) {
        emitFailed(tr("Could not write the component list of the new instance in %1").arg(stagingPath()));
        return;
    }
    m_instance->assignName(composedName());
    m_instance->assignIcon(iconKey());
    m_instance->markManagedPack(QStringLiteral("ftb"), QString::number(m_pack.id), m_pack.name,
                                QString::number(m_version.id), m_version.name);
    m_instance->saveNow();
    onCreateInstanceSucceeded();
}

// Called directly at the end of createInstance, not by a signal.
void PackInstallTask::onCreateInstanceSucceeded()
{
    setStatus(tr("Downloading mods..."));
    setAbortable(false);
    AppServices *services = AppServices::instance();
    // One file at a time, whatever the download setting says.
    auto job = makeShared<NetJob>(tr("Mod download"), services ? services->network() : nullptr, 1);
    for (const ManifestFile &file : std::as_const(m_version.files)) {
        // After the lookup, an empty address on a client file means it is blocked; copyBlockedMods
        // brings it in later.
        if (file.serverOnly || file.url.isEmpty())
            continue;
        // Checked when the manifest was read.
        const QString path = FS::confinedPath(gameFolder(), file.path + QLatin1Char('/') + file.name).value_or(QString());
        qDebug() << "Will try to download" << file.url << "to" << path;
        auto request = Net::Request::makeFileDownload(QUrl(file.url), path);
        if (file.sha1.isEmpty())
            addWarning(tr("The pack gives no checksum for %1: it is installed unchecked").arg(file.name));
        else
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, file.sha1));
        job->addRequest(request);
    }
    connect(job.get(), &Task::succeeded, this, &PackInstallTask::onModDownloadSucceeded);
    connect(job.get(), &Task::failed, this, &PackInstallTask::onModDownloadFailed);
    runJob(job);
}

void PackInstallTask::onModDownloadSucceeded()
{
    m_netJob.reset();
    if (!m_blockedMods.isEmpty())
        copyBlockedMods();
    // The download gets a plain pointer, so m_instance has to stay alive until it ends or is
    // dropped.
    runGameFilesDownload(m_instance.get());
}

// Copies one file after the other before returning. A place that is refused or a copy that fails
// adds a warning and the install goes on.
void PackInstallTask::copyBlockedMods()
{
    setStatus(tr("Copying Blocked Mods..."));
    setAbortable(false);
    const qsizetype total = m_blockedMods.size();
    setProgress(0, total);
    qsizetype done = 0;
    for (const BlockedMod &blocked : std::as_const(m_blockedMods)) {
        // A file the user did not supply is left out and not counted: with three files and one
        // unmatched, the progress ends at 2 of 3.
        if (!blocked.matched) {
            qDebug() << blocked.name << "was not matched to a local file, skipping copy";
            continue;
        }
        setStatus(tr("Copying Blocked Mods (%1 out of %2 are done)").arg(done).arg(total));
        // The name comes from CurseForge: it must not lead out of the game folder.
        const auto target = FS::confinedPath(gameFolder(), blocked.targetFolder + QLatin1Char('/') + blocked.name);
        if (!target) {
            addWarning(tr("Could not copy %1 into the instance: %2").arg(blocked.localPath, target.error()));
        } else {
            qDebug() << "Will try to copy" << blocked.localPath << "to" << *target;
            if (!FS::copy(blocked.localPath, *target).run(false)) {
                qDebug() << "Copy of" << blocked.localPath << "to" << *target << "Failed";
                addWarning(tr("Could not copy %1 to %2: add it to the instance by hand").arg(blocked.localPath, *target));
            }
        }
        // Counts files dealt with, including those whose copy failed.
        ++done;
        setProgress(done, total);
    }
    // The game-file download that follows may be aborted again.
    setAbortable(true);
}

void PackInstallTask::onManifestDownloadFailed(const QString &reason)
{
    m_netJob.reset();
    // The reading belongs to the failed download and is dropped with it.
    m_manifestReading.reset();
    emitFailed(reason);
}

void PackInstallTask::onResolveModsFailed(const QString &reason)
{
    m_netJob.reset();
    m_resolver.reset();
    emitFailed(reason);
}

void PackInstallTask::onModDownloadFailed(const QString &reason)
{
    m_netJob.reset();
    emitFailed(reason);
}

} // namespace FTB
