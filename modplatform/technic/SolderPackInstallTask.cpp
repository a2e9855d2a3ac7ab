/*
 * Resolves one build of a pack on a Solder server, fetches its archives and unpacks them over each
 * other into the staging folder. Two jobs run in turn: executeTask fetches the list,
 * fileListSucceeded checks it and starts the archive downloads, and downloadSucceeded starts the
 * unpacking. The parsed list travels in m_fileList; after that, m_outputFolder and m_archiveCount
 * tie the downloads to the unpacking, because each archive is stored under its position in the
 * list.
 */
#include "modplatform/technic/SolderPackInstallTask.h"

#include "core/archive/ArchiveOperations.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/technic/SolderPackManifest.h"
#include "net/ChecksumValidator.h"

namespace Technic {

namespace {

// Names from the platform's replies, each one segment of the address: a "/" or a "?" in them
// must not lead to another path of the server.
QString pathSegment(const QString &name)
{
    // A name such as "a/b" becomes "a%2Fb" and stays one segment; the encoded text is plain ASCII,
    // so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// "." and ".." stay steps of the path however they are written: they name no build.
bool isStep(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

// A build lists its archives, each an address and a checksum: kilobytes.
constexpr qint64 buildSizeCap = 8 * 1024 * 1024;

// Runs on a worker.
Expected<SolderPackBuild> readBuild(const QByteArray &bytes)
{
    return ReplyEntries::readObject<SolderPackBuild>(bytes, QStringLiteral("Document"),
                                                     QStringLiteral("Solder"), buildSizeCap,
                                                     &readSolderPackBuild);
}

} // namespace

SolderPackInstallTask::SolderPackInstallTask(QNetworkAccessManager *network, const QUrl &solderUrl,
                                             const QString &pack, const QString &version,
                                             const QString &gameVersion)
    : TechnicInstallTask(gameVersion), m_network(network), m_packSlug(pack), m_buildVersion(version)
{
    // The request address adds its own "/" after the base, so "<base>//" is cut to "<base>" to
    // keep the separator single.
    QString base = solderUrl.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_sourceUrl = QUrl(base);
}

void SolderPackInstallTask::executeTask()
{
    // Percent-encoding leaves dots as they are, so pathSegment cannot neutralise these names and
    // they are turned away before an address is built.
    if (isStep(m_packSlug) || isStep(m_buildVersion)) {
        emitFailed(tr("Cannot resolve the build \"%1\" of the modpack \"%2\": it names no build").arg(m_buildVersion, m_packSlug));
        return;
    }
    setStatus(tr("Resolving modpack files"));
    // All three texts go into one arg call: chained calls would take the "%2" of an encoded "%2F"
    // for a place marker.
    const QUrl url(QStringLiteral("%1/modpack/%2/%3")
                       .arg(m_sourceUrl.toString(), pathSegment(m_packSlug), pathSegment(m_buildVersion)));
    auto job = makeShared<NetJob>(tr("Resolving modpack files"), m_network);
    auto [request, reading] = Net::makeReadingDownload<SolderPackBuild>(
        url, Net::Request::ApiHeaders,
        [](const QByteArray &bytes, const std::atomic_bool &) { return readBuild(bytes); });
    request->setSizeCap(buildSizeCap);
    // The job's success signal carries no data, so the parsed build is picked up from here in
    // fileListSucceeded.
    m_fileList = reading;
    job->addRequest(request);
    connect(job.get(), &Task::succeeded, this, &SolderPackInstallTask::fileListSucceeded);
    // The list shows no progress, so the task cannot be aborted while it is fetched.
    runDownload(job, false);
}

void SolderPackInstallTask::fileListSucceeded()
{
    setStatus(tr("Downloading modpack"));
    // The member is emptied, and this local pointer keeps the record alive while build refers into
    // it below.
    const auto reading = std::exchange(m_fileList, {});
    // A finished download does not mean a readable list: the parse has its own result, checked
    // before it is used.
    if (!reading->value) {
        releaseDownload();
        emitFailed(tr("Could not understand pack manifest:\n%1").arg(reading->value.error()));
        return;
    }
    const SolderPackBuild &build = *reading->value;
    // QTemporaryDir makes its folder when the task is constructed, so a failure back then is first
    // reported here.
    if (!m_outputFolder.isValid()) {
        releaseDownload();
        emitFailed(tr("Could not make a temporary folder for the modpack files: %1").arg(m_outputFolder.errorString()));
        return;
    }
    if (!build.minecraft.isEmpty())
        setGameVersion(build.minecraft);

    auto job = makeShared<NetJob>(tr("Downloading modpack"), m_network);
    for (int i = 0; i < build.mods.size(); ++i) {
        const SolderMod &mod = build.mods.at(i);
        const QUrl url(mod.url);
        // Addresses are checked while the job is still being filled, so one refused archive fails
        // the whole build before any archive is requested.
        if (!isAllowedArchiveAddress(url)) {
            releaseDownload();
            emitFailed(tr("Refusing to download %1 of the modpack from %2: only https addresses are allowed")
                           .arg(mod.name, mod.url));
            return;
        }
        // The file name is the list position, not text from the server: three archives are stored
        // as "0", "1" and "2", which downloadSucceeded opens again by counting.
        auto request = Net::Request::makeFileDownload(url, m_outputFolder.filePath(QString::number(i)));
        if (mod.md5.isEmpty())
            qWarning() << "Solder gives no MD5 for" << mod.name << mod.url << "- it is installed unchecked";
        else
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Md5, mod.md5));
        job->addRequest(request);
    }
    m_archiveCount = int(build.mods.size());
    connect(job.get(), &Task::succeeded, this, &SolderPackInstallTask::downloadSucceeded);
    runDownload(job, true);
}

void SolderPackInstallTask::downloadSucceeded()
{
    releaseDownload();
    const QString target = FS::joinPaths(stagingPath(), QStringLiteral("minecraft"));
    // Later archives of a build overwrite files of earlier ones, so the order is the list's.
    startExtraction([folder = m_outputFolder.path(), count = m_archiveCount, target]() -> Expected<void> {
        // Made ahead of the loop, so the folder exists even when the count is 0.
        if (!FS::makeFolder(target))
            return Unexpected(tr("Cannot create %1").arg(target));
        for (int i = 0; i < count; ++i) {
            const auto extracted = ZLRZip::extractWholeArchive(FS::joinPaths(folder, QString::number(i)), target);
            // The first failing archive ends the loop; files unpacked from earlier ones stay in
            // the target.
            if (!extracted)
                return Unexpected(extracted.error());
        }
        return {};
    });
}

} // namespace Technic
