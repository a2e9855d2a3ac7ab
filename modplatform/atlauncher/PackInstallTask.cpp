/*
 * Installs one version of a pack as a chain of asynchronous steps: manifest, game version,
 * configs, choice and download of mods, extraction, and last the instance with its components.
 * Each step starts the next from its callback or ends the task as failed or aborted. m_job holds
 * the running download, the two watchers report the extraction workers, and m_metaLoad holds a
 * metadata lookup. The steps hand results on through m_manifest, m_gameVersion, m_plan and
 * m_componentsToInstall. Once install() has created m_instance, its settings are held back from
 * saving, so later exits must resume saving first.
 */
#include "modplatform/atlauncher/PackInstallTask.h"

#include "core/AppServices.h"
#include "core/archive/ArchiveOperations.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/INISettingsObject.h"
#include "core/text/Json.h"
#include "core/text/Version.h"
#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/ModLoaderComponents.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/atlauncher/ModPlan.h"
#include "modplatform/atlauncher/PackComponents.h"
#include "modplatform/technic/TechnicInstallTask.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>

namespace ATLauncher {

namespace {

// ModPlan::addDownloads looks its entries up under the same base, so configs and mods share it.
const QString cacheBase = QStringLiteral("ATLauncherPacks");

// A version's manifest lists its mods, libraries and messages: some hundred KiB at most.
constexpr qint64 manifestSizeCap = 16 * 1024 * 1024;

// Runs on a worker.
Expected<PackVersion> readManifest(const QByteArray &bytes)
{
    return ReplyEntries::readObject<PackVersion>(bytes, QStringLiteral("ATLauncher pack manifest"),
                                                 QStringLiteral("ATLauncher"), manifestSizeCap,
                                                 &readPackVersion);
}

QString lookupKey(const QString &uid, const QString &version)
{
    return uid + QLatin1Char('@') + version;
}

QString liteLoaderUid()
{
    // The table is keyed by component uid, so the loader has to be searched for among the values.
    // Without a LiteLoader entry the result is empty.
    for (auto it = ModLoaderComponents::table.cbegin(); it != ModLoaderComponents::table.cend(); ++it) {
        if (it.value().loader == ModPlatform::LiteLoader)
            return it.key();
    }
    return {};
}

} // namespace

PackInstallTask::PackInstallTask(UserInteractionSupport *support, const QString &packName, const QString &version)
    : m_support(support), m_packName(packName), m_safePackName(safePackName(packName)), m_versionName(version)
{
    connect(&m_configsWatcher, &QFutureWatcher<Expected<QStringList>>::finished, this,
            &PackInstallTask::onConfigsExtracted);
    // A cancelled future reports finished as well as canceled. The abort is emitted from here, and
    // the finished handlers return early in that case so that the task does not end twice.
    connect(&m_configsWatcher, &QFutureWatcher<Expected<QStringList>>::canceled, this, &PackInstallTask::emitAborted);
    connect(&m_modsWatcher, &QFutureWatcher<Expected<void>>::finished, this, &PackInstallTask::onModsExtracted);
    connect(&m_modsWatcher, &QFutureWatcher<Expected<void>>::canceled, this, &PackInstallTask::emitAborted);
}

PackInstallTask::~PackInstallTask()
{
    dropJob();
    dropGameFilesDownload();
    // A function started with QtConcurrent::run cannot be cancelled, so the destructor blocks
    // until the worker is done; otherwise it would go on writing into the staging folder after the
    // task is gone.
    if (m_configsFuture.isRunning())
        m_configsFuture.waitForFinished();
    if (m_modsFuture.isRunning())
        m_modsFuture.waitForFinished();
}

QString PackInstallTask::safePackName(const QString &packName)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]"));
    // "My Pack 2!" becomes "MyPack2". A name without ASCII letters or digits becomes empty, which
    // executeTask refuses.
    return QString(packName).remove(unsafe);
}

bool PackInstallTask::abort()
{
    // m_abortable is set by the first progress report of a download started through runDownload.
    // The job's aborted signal then ends this task.
    if (m_abortable && m_job)
        return m_job->abort();
    // No download of this class is running and the instance exists, so the base class takes over,
    // for instance during the game files download. In between, while an archive is unpacked or a
    // dialog is open, the answer is false.
    if (!m_abortable && !m_job && m_instance)
        return InstanceTask::abort();
    return false;
}

QUrl PackInstallTask::packFileAddress(const QString &file) const
{
    const QString version = QString::fromLatin1(QUrl::toPercentEncoding(m_versionName));
    // The three values go into one arg() call because the encoded version can hold text such as
    // "%20" (from "1.0 beta"), which a further arg() would take for a place marker. StrictMode
    // makes a malformed address invalid instead of repairing it.
    return QUrl(AppServices::platformServicesInUse().atlDownloadBase +
                    QStringLiteral("packs/%1/versions/%2/%3").arg(m_safePackName, version, file),
                QUrl::StrictMode);
}

QString PackInstallTask::gameFolder() const
{
    return FS::joinPaths(QDir(stagingPath()).absolutePath(), QStringLiteral("minecraft"));
}

void PackInstallTask::dropJob()
{
    m_abortable = false;
    if (!m_job)
        return;
    // Moved into a local first: m_job is already null when abort() runs, and the job stays alive
    // until this method returns. The signals are cut before the abort so that none of the handlers
    // runs, which matters as the destructor calls this.
    const NetJob::Ptr job = std::move(m_job);
    m_manifestReading.reset();
    disconnect(job.get(), nullptr, this, nullptr);
    if (job->isRunning())
        job->abort();
}

void PackInstallTask::runDownload(const NetJob::Ptr &job, std::function<void()> succeeded)
{
    m_job = job;
    // The job is cleared before the next step is called, because that step may store a job of its
    // own in m_job and abort() reads both members.
    connect(job.get(), &Task::succeeded, this, [this, succeeded = std::move(succeeded)] {
        m_abortable = false;
        m_job.reset();
        succeeded();
    });
    connect(job.get(), &Task::failed, this, [this](const QString &reason) {
        m_abortable = false;
        m_job.reset();
        emitFailed(reason);
    });
    connect(job.get(), &Task::aborted, this, [this] {
        m_abortable = false;
        m_job.reset();
        emitAborted();
    });
    // Progress is what makes the task abortable; the three end handlers above take that back.
    connect(job.get(), &Task::progress, this, [this](qint64 current, qint64 total) {
        m_abortable = true;
        setProgress(current, total);
    });
    connect(job.get(), &Task::stepProgress, this, &PackInstallTask::propagateStepProgress);
    job->start();
}

void PackInstallTask::executeTask()
{
    qDebug() << "PackInstallTask::executeTask:" << QThread::currentThreadId();
    // The version name becomes one path segment of the address and of the cache path.
    if (m_safePackName.isEmpty() || !FS::isPlainFileName(m_versionName)) {
        emitFailed(tr("The pack %1 or its version %2 cannot name a download").arg(m_packName, m_versionName));
        return;
    }
    AppServices *services = AppServices::instance();
    m_job = makeShared<NetJob>(QStringLiteral("ATLauncher::VersionFetch"), services ? services->network() : nullptr);
    // The bytes are parsed as part of the download, and reading receives the result. It is kept in
    // a member until onDownloadSucceeded collects it.
    auto [request, reading] = Net::makeReadingDownload<PackVersion>(
        packFileAddress(QStringLiteral("Configs.json")), Net::Request::ApiHeaders,
        [](const QByteArray &bytes, const std::atomic_bool &) { return readManifest(bytes); });
    request->setSizeCap(manifestSizeCap);
    m_manifestReading = reading;
    m_job->addRequest(request);
    // Connected to slots of its own and not through runDownload, so m_abortable stays false and
    // abort() returns false while the manifest is loading.
    connect(m_job.get(), &Task::succeeded, this, &PackInstallTask::onDownloadSucceeded);
    connect(m_job.get(), &Task::failed, this, &PackInstallTask::onDownloadFailed);
    connect(m_job.get(), &Task::aborted, this, &PackInstallTask::onDownloadAborted);
    m_job->start();
}

void PackInstallTask::onDownloadSucceeded()
{
    qDebug() << "PackInstallTask::onDownloadSucceeded:" << QThread::currentThreadId();
    // Taken out of the member so that nothing of it remains for later steps; the local keeps the
    // value alive until it has been moved into m_manifest.
    const auto reading = std::exchange(m_manifestReading, {});
    m_job.reset();
    // The job can succeed with a reply that is no valid manifest, so the parse result needs its
    // own test.
    if (!reading->value) {
        emitFailed(tr("Could not understand pack manifest:\n%1").arg(reading->value.error()));
        return;
    }
    m_manifest = std::move(*reading->value);

    const auto lookUpGame = [this] {
        Meta::Index *index = AppServices::metaIndexInUse();
        // Without an index the lookup counts as failed, and the null version leads to the one
        // error message in onGameVersionLoaded.
        if (!index) {
            onGameVersionLoaded(nullptr);
            return;
        }
        m_metaLoad = index->loadVersion(QStringLiteral("net.minecraft"), m_manifest.minecraft, this,
                                        [this](const Meta::Version::Ptr &version) { onGameVersionLoaded(version); });
    };
    if (m_manifest.messages.install.isEmpty()) {
        lookUpGame();
        return;
    }
    // The message can stay open while the task ends or is destroyed. lookUpGame holds a plain
    // this, so the pointer has to be tested before it is called.
    m_support->showMessage(m_manifest.messages.install, [self = QPointer(this), lookUpGame] {
        if (self && self->isRunning())
            lookUpGame();
    });
}

void PackInstallTask::onDownloadFailed(const QString &reason)
{
    qDebug() << "PackInstallTask::onDownloadFailed:" << QThread::currentThreadId();
    m_job.reset();
    emitFailed(reason);
}

void PackInstallTask::onDownloadAborted()
{
    m_job.reset();
    emitAborted();
}

void PackInstallTask::onGameVersionLoaded(const Meta::Version::Ptr &version)
{
    m_metaLoad.reset();
    // A version object can arrive without its data. The install needs the data, as
    // writeLibrariesComponent compares the pack's libraries with those of the game.
    if (!version || !version->isLoaded()) {
        emitFailed(tr("Failed to get local metadata index for '%1' v%2").arg(QStringLiteral("net.minecraft"), m_manifest.minecraft));
        return;
    }
    m_gameVersion = version;
    if (m_manifest.noConfigs)
        installMods();
    else
        installConfigs();
}

void PackInstallTask::installConfigs()
{
    qDebug() << "PackInstallTask::installConfigs:" << QThread::currentThreadId();
    setStatus(tr("Downloading configs..."));
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache) {
        emitFailed(tr("Cannot download the configuration of %1: no download cache is available").arg(m_packName));
        return;
    }
    // The version was checked as a plain file name in executeTask, so it adds one path segment:
    // pack "MyPack" in version "1.0" gives "Configs/MyPack/1.0.zip".
    auto entry = cache->lookupEntry(cacheBase, QStringLiteral("Configs/%1/%2.zip").arg(m_safePackName, m_versionName));
    entry->setStale(true);
    const auto path = entry->fullPath();
    if (!path) {
        emitFailed(tr("Cannot download the configuration of %1: %2").arg(m_packName, path.error()));
        return;
    }
    // Kept for extractConfigs, which runs after the download and has no access to the cache entry.
    m_configsPath = *path;
    auto request = Net::Request::makeCachedDownload(packFileAddress(QStringLiteral("Configs.zip")), entry,
                                                    Net::Request::ApiHeaders);
    // The checksum is optional in the manifest; without one no validator is attached.
    if (!m_manifest.configs.sha1.isEmpty())
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, m_manifest.configs.sha1));
    auto job = makeShared<NetJob>(tr("Config download"), services->network());
    job->addRequest(request);
    runDownload(job, [this] { extractConfigs(); });
}

void PackInstallTask::extractConfigs()
{
    qDebug() << "PackInstallTask::extractConfigs:" << QThread::currentThreadId();
    setStatus(tr("Extracting configs..."));
    // The future is stored besides being watched: onConfigsExtracted reads its result and the
    // destructor waits on it. The arguments are copied, so the worker does not touch members of
    // the task.
    m_configsFuture = QtConcurrent::run(&ZLRZip::extractWholeArchive, m_configsPath, gameFolder());
    m_configsWatcher.setFuture(m_configsFuture);
}

void PackInstallTask::onConfigsExtracted()
{
    // The canceled signal has already ended the task, and a cancelled future may hold no result to
    // read.
    if (m_configsFuture.isCanceled())
        return;
    // A broken archive would leave the pack without its configuration: that is no working pack.
    if (const auto extracted = m_configsFuture.result(); !extracted) {
        emitFailed(tr("Failed to extract the configuration of %1: %2").arg(m_packName, extracted.error()));
        return;
    }
    installMods();
}

void PackInstallTask::onModsDownloaded()
{
    qDebug() << "PackInstallTask::onModsDownloaded:" << QThread::currentThreadId();
    m_abortable = false;
    m_job.reset();
    // Has to happen before install(): the component's libraries are then compared with the pack's,
    // its main class and tweak classes are left out of the pack component, and finishInstall
    // assigns its version.
    if (m_plan->forge)
        m_componentsToInstall.insert(QStringLiteral("net.minecraftforge"), m_plan->forge);
    ModPlacement::Work &work = m_plan->work;
    // Happens when no mod needs placing, for instance when the pack's one chosen mod is a Forge
    // version the metadata knows.
    if (work.unpack.isEmpty() && work.takeOne.isEmpty() && work.copies.isEmpty()) {
        install();
        return;
    }
    qDebug() << "PackInstallTask::extractMods:" << QThread::currentThreadId();
    setStatus(tr("Extracting mods..."));
    // ModPlan leaves this field empty, so it must be set before the worker receives its copy of
    // the work.
    work.gameFolder = gameFolder();
    if (!FS::makeFolder(work.gameFolder)) {
        emitFailed(tr("Cannot create %1").arg(work.gameFolder));
        return;
    }
    m_modsFuture = QtConcurrent::run(&ModPlacement::run, work);
    m_modsWatcher.setFuture(m_modsFuture);
}

void PackInstallTask::onModsExtracted()
{
    qDebug() << "PackInstallTask::onModsExtracted:" << QThread::currentThreadId();
    // Same as for the configs: the canceled signal has ended the task.
    if (m_modsFuture.isCanceled())
        return;
    if (const auto placed = m_modsFuture.result(); !placed) {
        emitFailed(tr("Failed to extract mods...") + QLatin1Char('\n') + placed.error());
        return;
    }
    install();
}

void PackInstallTask::lookUpVersions(QStringList wanted, VersionLookups found,
                                     std::function<void(const VersionLookups &)> done)
{
    // Drops keys that already have an answer, so a repeated key costs one lookup. With a, a, b
    // wanted, a is loaded, the second a is dropped here, and b follows.
    while (!wanted.isEmpty() && found.contains(wanted.first()))
        wanted.removeFirst();
    Meta::Index *index = AppServices::metaIndexInUse();
    // Without an index the call still completes, with whatever was found. Callers read the map
    // with value(), which gives null for an absent key.
    if (wanted.isEmpty() || !index) {
        done(found);
        return;
    }
    const QString key = wanted.takeFirst();
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    // One lookup at a time, as m_metaLoad holds a single one. The lambda keeps its own copies of
    // the lists, and mutable allows it to add the answer before it calls this method again.
    m_metaLoad = index->loadVersion(key.left(at), key.mid(at + 1), this,
                                    [this, key, wanted, found, done](const Meta::Version::Ptr &version) mutable {
                                        m_metaLoad.reset();
                                        // A failed lookup is stored as null. The key then counts
                                        // as found and is not asked for again, while readers of
                                        // the map still see no version.
                                        found.insert(key, version && version->isLoaded() ? version : nullptr);
                                        lookUpVersions(wanted, found, done);
                                    });
}

void PackInstallTask::failInstall(const QString &reason)
{
    // Ends the suspension begun in install(); the instance does not exist yet if the failure comes
    // earlier.
    if (m_instance)
        m_instance->settingsObject()->resumeSave();
    // The task may have failed already with a more exact reason, as when writeLibrariesComponent
    // reports a refused library. That first reason stands.
    if (isRunning())
        emitFailed(reason);
}

void PackInstallTask::install()
{
    qDebug() << "PackInstallTask::install:" << QThread::currentThreadId();
    setStatus(tr("Installing modpack"));
    const QString liteLoader = liteLoaderUid();
    QStringList wanted;
    // The LiteLoader versions are looked up in advance because librariesFile asks its callback for
    // an immediate yes or no and cannot wait for a load.
    for (const VersionLibrary &library : std::as_const(m_manifest.libraries)) {
        if (const QString version = PackComponents::liteLoaderVersion(library.md5); !version.isEmpty())
            wanted.append(lookupKey(liteLoader, version));
    }
    lookUpVersions(wanted, {}, [this](const VersionLookups &liteLoaderVersions) {
        auto settings = std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg")));
        m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
        // Settings changed from here on are held back until finishInstall, failInstall or the
        // abort in installLoader resumes saving.
        m_instance->settingsObject()->suspendSave();
        PackProfile &profile = *m_instance->packProfile();
        profile.markBuiltFromScratch();
        // Must precede finishInstall, since the callback in it may add LiteLoader to
        // m_componentsToInstall, which is assigned there.
        if (!writeLibrariesComponent(m_instance->instanceRoot(), profile, liteLoaderVersions)) {
            failInstall(tr("Failed to create libraries component"));
            return;
        }
        profile.assignComponentVersion(QStringLiteral("net.minecraft"), m_manifest.minecraft, true);
        installLoader();
    });
}

void PackInstallTask::installLoader()
{
    const auto type = static_cast<ModPlatform::ModLoaderType>(m_manifest.loader.type.toInt());
    // No loader flag is set: the empty uid tells finishInstall to assign none.
    if (!m_manifest.loader.type) {
        finishInstall({}, {});
        return;
    }
    QString uid;
    // Works on a single flag. A combination of flags equals none of the cases and fails as
    // unknown.
    switch (type) {
    case ModPlatform::NeoForge: uid = QStringLiteral("net.neoforged"); break;
    case ModPlatform::Forge: uid = QStringLiteral("net.minecraftforge"); break;
    case ModPlatform::Fabric: uid = QStringLiteral("net.fabricmc.fabric-loader"); break;
    default: failInstall(tr("Unknown loader type: ") + ModPlatform::modLoaderName(type)); return;
    }
    resolveLoaderVersion(uid, [this, uid](const QString &version) {
        // resolveLoaderVersion calls back with an empty version even after it has failed the
        // install. Without this test that would be taken for a user who declined.
        if (!isRunning())
            return;
        // The user picked no version: there is nothing to install the pack with.
        if (version.isEmpty()) {
            // emitAborted does not go through failInstall, so saving has to be resumed by hand.
            m_instance->settingsObject()->resumeSave();
            emitAborted();
            return;
        }
        finishInstall(uid, version);
    });
}

void PackInstallTask::finishInstall(const QString &loaderUid, const QString &loaderVersion)
{
    PackProfile &profile = *m_instance->packProfile();
    if (!loaderUid.isEmpty())
        profile.assignComponentVersion(loaderUid, loaderVersion, false);
    // The values are dereferenced without a test: both places that insert into the map check for
    // null first.
    for (auto it = m_componentsToInstall.cbegin(); it != m_componentsToInstall.cend(); ++it)
        profile.assignComponentVersion(it.key(), it.value()->versionId(), false);
    const QStringList jarMods = m_plan ? m_plan->jarMods : QStringList();
    // The paths point into the game folder, where the extraction worker has put the files by now.
    if (!jarMods.isEmpty() && !profile.importJarMods(jarMods)) {
        failInstall(tr("Could not add the jar mods of %1 to the instance").arg(m_packName));
        return;
    }
    if (!writePackComponent(m_instance->instanceRoot(), profile)) {
        failInstall(tr("Failed to create pack component"));
        return;
    }
    // Written out at once so that a failure still fails the install and is not left to a later
    // save.
    if (!profile.flushPendingSave()) {
        failInstall(tr("Could not write the component list of the new instance in %1").arg(stagingPath()));
        return;
    }
    m_instance->assignName(composedName());
    m_instance->assignIcon(iconKey());
    m_instance->markManagedPack(QStringLiteral("atlauncher"), m_safePackName, m_packName, m_versionName, m_versionName);
    m_plan.reset();
    // Saving resumes after the name, the icon and the pack's identity are set and before the game
    // files download, which is a stage that can fail or be aborted on its own.
    m_instance->settingsObject()->resumeSave();
    runGameFilesDownload(m_instance.get());
}

void PackInstallTask::installMods()
{
    qDebug() << "PackInstallTask::installMods:" << QThread::currentThreadId();
    QList<VersionMod> optional;
    for (const VersionMod &mod : std::as_const(m_manifest.mods)) {
        if (mod.optional)
            optional.append(mod);
    }
    if (optional.isEmpty()) {
        downloadMods({});
        return;
    }
    setStatus(tr("Selecting optional mods..."));
    // No value means the user cancelled and aborts the task; an empty list means that no optional
    // mod is wanted, and the install goes on.
    m_support->selectOptionalMods(m_manifest, optional, [self = QPointer(this)](std::optional<QStringList> chosen) {
        if (!self || !self->isRunning())
            return;
        if (!chosen)
            self->emitAborted();
        else
            self->downloadMods(*chosen);
    });
}

void PackInstallTask::downloadMods(const QStringList &chosen)
{
    QList<VersionMod> mods;
    QStringList forge;
    for (const VersionMod &mod : std::as_const(m_manifest.mods)) {
        // Left out before the checks below, so a server-side mod or an optional mod that was not
        // chosen cannot fail the install. A mandatory client mod needs no entry in chosen.
        if (!mod.client || (mod.optional && !chosen.contains(mod.name)))
            continue;
        if (mod.downloadType == DownloadType::Unknown) {
            emitFailed(tr("Unknown download type: %1").arg(mod.downloadRaw));
            return;
        }
        // Remote addresses are fetched over https only; plain http only from this machine.
        if (mod.downloadType == DownloadType::Direct && !Technic::TechnicInstallTask::isAllowedArchiveAddress(QUrl(mod.url))) {
            emitFailed(tr("Refusing to download %1 from %2: only https addresses are allowed").arg(mod.name, mod.url));
            return;
        }
        // An archive with a destination of no known kind would otherwise land in the game folder.
        if (const auto folder = ModPlacement::folderForMod(mod, m_manifest.minecraft); !folder) {
            emitFailed(folder.error());
            return;
        }
        // The Forge versions have to be known before the plan is built, because ModPlan decides
        // with them between a component and a jar mod.
        if (mod.type == ModType::Forge)
            forge.append(ModPlan::forgeKey(mod.version));
        mods.append(mod);
    }
    lookUpVersions(forge, {}, [this, mods](const VersionLookups &found) { startModDownload(mods, found); });
}

void PackInstallTask::startModDownload(const QList<VersionMod> &mods, const VersionLookups &forge)
{
    setStatus(tr("Downloading mods..."));
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache) {
        emitFailed(tr("Cannot download the mods of %1: no download cache is available").arg(m_packName));
        return;
    }
    auto job = makeShared<NetJob>(tr("Mod download"), services->network());
    // Built anew for this download; it then carries the placement work to onModsDownloaded and the
    // jar mods to finishInstall.
    m_plan = std::make_unique<ModPlan>(gameFolder(), m_manifest.minecraft, forge);
    if (const auto added = m_plan->addDownloads(mods, *cache, *job); !added) {
        emitFailed(added.error());
        return;
    }
    // The job has been filled but not started. With blocked files it waits for the user's answer,
    // so a refusal costs no download.
    if (m_plan->blocked.isEmpty()) {
        startModJob(job);
        return;
    }
    QList<BlockedMod> list;
    // The address set here is what addFetchedByHand later uses to find the mod again.
    for (const VersionMod &mod : std::as_const(m_plan->blocked))
        list.append(BlockedMod{mod.file, mod.url, mod.md5, false, {}, {}, false, false});
    qWarning() << "Blocked mods found, displaying mod list";
    // The callback holds the job, as m_job does not have it yet and nothing else keeps it alive
    // once this method has returned.
    const auto answered = [self = QPointer(this), job](std::optional<QList<BlockedMod>> answer) {
        if (!self || !self->isRunning())
            return;
        // The user declined to fetch the files: a refusal, not a fault of the pack.
        if (!answer) {
            self->emitAborted();
            return;
        }
        if (const auto added = self->m_plan->addFetchedByHand(*answer); !added) {
            self->emitFailed(added.error());
            return;
        }
        self->startModJob(job);
    };
    m_support->resolveBlockedMods(tr("Blocked mods found"),
                                  tr("The following files are not available for download in third party launchers.<br/>"
                                     "You will need to manually download them and add them to the instance."),
                                  list, QStringLiteral("md5"), answered);
}

void PackInstallTask::startModJob(const NetJob::Ptr &job)
{
    // Adds the text line; runDownload connects to the same signal for the progress bar and the
    // abortable state.
    connect(job.get(), &Task::progress, this, [this](qint64 current, qint64 total) {
        setDetails(tr("%1 out of %2 complete").arg(current).arg(total));
    });
    runDownload(job, [this] { onModsDownloaded(); });
}

void PackInstallTask::resolveLoaderVersion(const QString &uid, std::function<void(const QString &)> done)
{
    const VersionLoader &loader = m_manifest.loader;
    // None of the three selection flags is set, so the manifest's fixed version is used. If it is
    // empty the install has failed by the time done is called, and done must cope with that.
    if (!loader.recommended && !loader.latest && !loader.choose) {
        if (loader.version.isEmpty())
            failInstall(tr("No loader version set for modpack!"));
        done(loader.version);
        return;
    }
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        failInstall(tr("Failed to get local metadata index for %1").arg(uid));
        done({});
        return;
    }
    const Meta::VersionList::Ptr list = index->versionList(uid);
    const bool fabric = m_manifest.loader.type.testFlag(ModPlatform::Fabric);
    // Runs when the version list has finished loading, which includes a load that failed, hence
    // the isReady test.
    const auto pick = [this, uid, list, fabric, done] {
        m_metaLoad.reset();
        if (!list->isReady()) {
            failInstall(tr("Failed to get local metadata index for %1").arg(uid));
            done({});
            return;
        }
        const VersionLoader &loader = m_manifest.loader;
        if (!loader.recommended && !loader.latest) {
            // An empty game version is passed for Fabric and the pack's own for the other loaders,
            // in step with the matching further down.
            m_support->chooseLoaderVersion(list, fabric ? QString() : m_manifest.minecraft,
                                           [self = QPointer(this), done](const QString &version) {
                                               if (self)
                                                   done(version);
                                           });
            return;
        }
        for (const Meta::Version::Ptr &version : list->versions()) {
            const Meta::RequireSet &required = version->requiredSet();
            const auto game = required.find(Meta::Require{QStringLiteral("net.minecraft"), {}, {}});
            // A Fabric version fits whatever the game version. For the others the entry must
            // require exactly the pack's game version: with "1.12.2" wanted, an entry requiring
            // "1.12" or naming no game is passed over.
            const bool matches = fabric || (game != required.end() && game->equals == m_manifest.minecraft);
            // The first fitting entry in list order wins. When the recommended flag is set,
            // entries not marked so are skipped, even if latest is set too.
            if (matches && (!loader.recommended || version->isRecommended())) {
                done(version->versionId());
                return;
            }
        }
        failInstall(tr("Failed to find version for %1 loader")
                        .arg(ModPlatform::modLoaderName(static_cast<ModPlatform::ModLoaderType>(loader.type.toInt()))));
        done({});
    };
    m_metaLoad = list->loadIfNeeded(this, pick);
}

bool PackInstallTask::writeLibrariesComponent(const QString &root, PackProfile &profile, const VersionLookups &liteLoader)
{
    if (m_manifest.libraries.isEmpty())
        return true;
    QList<MavenCoordinate> present;
    // Forge is in the map by now if the plan found it. LiteLoader is not, as it is added further
    // down, so its libraries are not among those compared.
    QList<Meta::Version::Ptr> sources(m_componentsToInstall.cbegin(), m_componentsToInstall.cend());
    sources.append(m_gameVersion);
    for (const Meta::Version::Ptr &source : std::as_const(sources)) {
        if (source && source->data()) {
            for (const Library::Ptr &library : std::as_const(source->data()->libraries))
                present.append(library->name);
        }
    }
    const QString liteLoaderComponent = liteLoaderUid();
    const auto made = PackComponents::librariesFile(
        m_manifest, QStringLiteral("%1 %2 (libraries)").arg(m_packName, m_versionName), present,
        [&](const QString &version) {
            // A known version becomes a component and the true answer leaves the jar out of the
            // libraries. An unknown one gives false, and the jar is handled like another library.
            const auto component = liteLoader.value(lookupKey(liteLoaderComponent, version));
            if (component)
                m_componentsToInstall.insert(liteLoaderComponent, component);
            return bool(component);
        });
    // Reports the exact reason itself. install() then calls failInstall, which resumes saving and,
    // with the task already ended, emits nothing more.
    if (!made) {
        emitFailed(made.error());
        return false;
    }
    // Null means that no library is left to write, which counts as success.
    return !*made || PackComponents::addComponent(profile, root, *made);
}

bool PackInstallTask::writePackComponent(const QString &root, PackProfile &profile)
{
    // Needs the final component map, so it runs after writeLibrariesComponent; what those
    // components bring is left out of the file.
    const VersionFile::Ptr file = PackComponents::packFile(
        m_manifest, QStringLiteral("%1 %2").arg(m_packName, m_versionName), m_componentsToInstall.values());
    return !file || PackComponents::addComponent(profile, root, file);
}

} // namespace ATLauncher
