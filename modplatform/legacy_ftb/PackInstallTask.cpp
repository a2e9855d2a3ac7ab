/*
 * Builds a staged Minecraft instance from a pack archive in a chain of slots: downloadPack fetches
 * the archive, the job's success calls unzip, and the extraction's watcher calls onUnzipFinished,
 * which installs the content and starts the game-file download. m_archivePath carries the archive
 * from the first step to the second, and m_extractFuture the result from the second to the third.
 * Forge and jar mods are both tried, and at least one of them has to be found. The task is marked
 * abortable while the archive downloads, but not while it is extracted.
 */
#include "modplatform/legacy_ftb/PackInstallTask.h"

#include "core/AppServices.h"
#include "core/archive/ArchiveOperations.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/INISettingsObject.h"
#include "core/text/Json.h"
#include "meta/versionfile/libraries/MavenCoordinate.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "net/cache/HttpMetaCache.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QtConcurrent>

namespace LegacyFTB {

PackInstallTask::PackInstallTask(QNetworkAccessManager *network, const Modpack &pack, const QString &version)
    : m_network(network), m_pack(pack), m_version(version)
{
    // Both are connected before a future is set, so a quick end is not missed.
    connect(&m_extractWatcher, &QFutureWatcher<Expected<QStringList>>::finished, this,
            &PackInstallTask::onUnzipFinished);
    connect(&m_extractWatcher, &QFutureWatcher<Expected<QStringList>>::canceled, this,
            &PackInstallTask::onUnzipCanceled);
}

PackInstallTask::~PackInstallTask()
{
    dropGameFilesDownload();
    // Destroying a QFuture neither stops its function nor waits for it, so the wait has to be
    // explicit.
    if (m_extractFuture.isRunning())
        m_extractFuture.waitForFinished();
}

bool PackInstallTask::abort()
{
    if (!isAbortable())
        return false;
    // unzip clears the job, so a set one belongs to the archive download. Its aborted signal then
    // ends this task through emitAborted.
    if (m_downloadJob)
        return m_downloadJob->abort();
    return InstanceTask::abort();
}

void PackInstallTask::executeTask()
{
    downloadPack();
}

void PackInstallTask::downloadPack()
{
    setStatus(tr("Downloading zip for %1").arg(m_pack.name));
    setProgress(1, 4);
    setAbortable(false);

    // The list's texts become a cache path and an address: each must stay one plain name.
    const QString versionFolder = QString(m_version).replace(QLatin1Char('.'), QLatin1Char('_'));
    // The version is checked in its folder form, after "1.2.3" has become "1_2_3".
    for (const QString &segment : {m_pack.dir, versionFolder, m_pack.file}) {
        if (!FS::isPlainFileName(segment)) {
            emitFailed(tr("The pack %1 names \"%2\", which is no plain folder or file name").arg(m_pack.name, segment));
            return;
        }
    }
    // Folder "Foo", version "1.2.3" and file "Foo.zip" give "Foo/1_2_3/Foo.zip", used both as the
    // cache path and as the end of the address. The three texts are filled in by one arg call, so
    // a "%2" inside a name is not taken for a marker.
    const QString packOffset = QStringLiteral("%1/%2/%3").arg(m_pack.dir, versionFolder, m_pack.file);

    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache) {
        emitFailed(tr("Cannot download %1: no download cache is available").arg(m_pack.name));
        return;
    }
    // The joined path is checked against the cache folder as well as each segment, before the
    // cache is asked for an entry.
    if (const auto confined = FS::confinedPath(cache->baseFolder(QStringLiteral("FTBPacks")), packOffset); !confined) {
        emitFailed(tr("Cannot download %1: %2").arg(m_pack.name, confined.error()));
        return;
    }
    auto entry = cache->lookupEntry(QStringLiteral("FTBPacks"), packOffset);
    // Packs change under the same name: always download again.
    entry->setStale(true);
    const auto path = entry->fullPath();
    if (!path) {
        emitFailed(tr("Cannot download %1: %2").arg(m_pack.name, path.error()));
        return;
    }
    // Kept for unzip, which runs after this function has returned and no longer has the entry.
    m_archivePath = *path;

    m_downloadJob = makeShared<NetJob>(QStringLiteral("Download FTB Pack"), m_network);
    // Only private packs have a folder of their own; third-party packs share the one of the public
    // packs.
    const QString folder = m_pack.type == PackType::Private ? QStringLiteral("privatepacks/") : QStringLiteral("modpacks/");
    const QUrl url(AppServices::platformServicesInUse().legacyFtbDownloadBase + folder + packOffset);
    m_downloadJob->addRequest(Net::Request::makeCachedDownload(url, entry, Net::Request::ApiHeaders));
    connect(m_downloadJob.get(), &Task::succeeded, this, &PackInstallTask::unzip);
    connect(m_downloadJob.get(), &Task::failed, this, &PackInstallTask::emitFailed);
    connect(m_downloadJob.get(), &Task::stepProgress, this, &PackInstallTask::propagateStepProgress);
    connect(m_downloadJob.get(), &Task::aborted, this, &PackInstallTask::emitAborted);
    m_downloadJob->start();
    // Set only now that a job exists to which abort can pass the request.
    setAbortable(true);
    setProgress(1, 4);
}

void PackInstallTask::unzip()
{
    setStatus(tr("Extracting modpack"));
    setAbortable(false);
    setProgress(2, 4);
    // From here on abort no longer goes to the download.
    m_downloadJob.reset();
    // The archive gets a folder of its own, so that only the parts picked in onUnzipFinished reach
    // the instance. The path is absolute because a worker thread uses it.
    m_extractFuture = QtConcurrent::run(&ZLRZip::extractWholeArchive, m_archivePath,
                                        FS::joinPaths(QDir(stagingPath()).absolutePath(), QStringLiteral("unzip")));
    m_extractWatcher.setFuture(m_extractFuture);
}

void PackInstallTask::onUnzipCanceled()
{
    emitAborted();
}

void PackInstallTask::onUnzipFinished()
{
    // A cancelled extraction also sends finished; onUnzipCanceled has ended the task by then, and
    // there may be no result to read.
    if (m_extractFuture.isCanceled())
        return;
    const QString unzipFolder = FS::joinPaths(stagingPath(), QStringLiteral("unzip"));
    // A failed extraction removes what it wrote; there is nothing to install from.
    if (const auto extracted = m_extractFuture.result(); !extracted) {
        FS::removePath(unzipFolder);
        emitFailed(tr("Failed to extract modpack: %1").arg(extracted.error()));
        return;
    }
    setStatus(tr("Installing modpack"));
    setProgress(3, 4);

    const QString unpackedGame = FS::joinPaths(unzipFolder, QStringLiteral("minecraft"));
    const QString gameFolder = FS::joinPaths(stagingPath(), QStringLiteral("minecraft"));
    // An archive without a "minecraft" folder is no error yet: the move is skipped, and "instMods"
    // can still make the pack installable.
    if (QFileInfo(unpackedGame).isDir() && !FS::movePath(unpackedGame, gameFolder)) {
        emitFailed(tr("Failed to move unpacked Minecraft!"));
        return;
    }

    auto settings =
        std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg")));
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
    SettingsObject *instanceSettings = m_instance->settingsObject();
    // Holds back writes of the settings file while the instance is put together. Each return below
    // has to resume saving first.
    instanceSettings->suspendSave();
    PackProfile *components = m_instance->packProfile();
    components->markBuiltFromScratch();
    components->assignComponentVersion(QStringLiteral("net.minecraft"), m_pack.mcVersion, true);

    // Needs the moved game folder, where it looks for "pack.json", and m_instance, whose component
    // list it changes.
    bool installed = installForge(gameFolder);
    // Called even when Forge was found, since a pack may have both; joining the two calls with ||
    // would skip the jar mods.
    const auto jarMods = installJarMods(FS::joinPaths(unzipFolder, QStringLiteral("instMods")));
    // Only after the jar mods were imported, as their paths lie in this folder, and before the
    // checks below, so that their failures leave no unpacked files behind.
    FS::removePath(unzipFolder);
    // An error means jar mods were there but could not be added, which fails the task even with
    // Forge installed. A plain false only means there were none.
    if (!jarMods) {
        instanceSettings->resumeSave();
        emitFailed(jarMods.error());
        return;
    }
    installed = installed || *jarMods;
    if (!installed) {
        instanceSettings->resumeSave();
        emitFailed(tr("No installation method found!"));
        return;
    }

    if (!components->flushPendingSave()) {
        instanceSettings->resumeSave();
        emitFailed(tr("Could not write the component list of the new instance in %1").arg(stagingPath()));
        return;
    }
    setProgress(4, 4);
    m_instance->assignName(composedName());
    if (iconKey() == QLatin1String("default"))
        setIconKey(QStringLiteral("ftb_logo"));
    m_instance->assignIcon(iconKey());
    instanceSettings->resumeSave();
    runGameFilesDownload(m_instance.get());
}

bool PackInstallTask::installForge(const QString &gameFolder)
{
    const QString packJson = FS::joinPaths(gameFolder, QStringLiteral("pack.json"));
    if (!QFileInfo::exists(packJson)) {
        qWarning() << "File doesn't exists:" << packJson;
        return false;
    }
    // An unreadable file does not end the installation by itself: the result is false, and jar
    // mods may still count.
    const auto document = Json::readDocumentOrError(packJson);
    if (!document) {
        qWarning() << "Failed to read file as JSON:" << packJson;
        return false;
    }
    // A missing "libraries" entry, or one of another type, gives an empty array, so the loop does
    // not run and the result is false.
    const QJsonArray libraries = document->object().value(QStringLiteral("libraries")).toArray();
    for (const QJsonValue &library : libraries) {
        const QString name = library.toObject().value(QStringLiteral("name")).toString();
        if (!name.startsWith(QLatin1String("net.minecraftforge")))
            continue;
        // "1.7.10-10.13.4.1614-1.7.10" with the game version 1.7.10 gives "10.13.4.1614".
        QString version = MavenCoordinate::parse(name).version();
        // Every occurrence goes, not just the first: the example becomes "-10.13.4.1614-" here,
        // and the next step takes both dashes.
        if (!m_pack.mcVersion.isEmpty())
            version.remove(m_pack.mcVersion);
        version.remove(QLatin1Char('-'));
        m_instance->packProfile()->assignComponentVersion(QStringLiteral("net.minecraftforge"), version, false);
        // Removed only once Forge has been taken from it; without a Forge library the file stays
        // in the game folder. The first matching library decides.
        FS::removePath(packJson);
        return true;
    }
    return false;
}

Expected<bool> PackInstallTask::installJarMods(const QString &folder)
{
    // A pack without this folder is normal, so this is false and not an error.
    if (!QFileInfo(folder).isDir())
        return false;
    qDebug() << "Found jarmods, installing...";
    // Links are left out: a jar mod is copied into the instance, and a link could name any file.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    QStringList paths;
    // Only files directly in the folder arrive here, hidden ones included; subfolders are not
    // entered.
    for (const QFileInfo &file : files) {
        qDebug() << "Jarmod:" << file.fileName();
        paths << file.absoluteFilePath();
    }
    if (!m_instance->packProfile()->importJarMods(paths))
        return Unexpected(tr("Could not add the jar mods of %1 to the instance").arg(m_pack.name));
    return true;
}

} // namespace LegacyFTB
