/*
 * Fetches a modpack archive through the download cache and unpacks it into the minecraft folder of
 * the staging path. The work starts in executeTask, which checks the address and the network
 * before it starts the job; the job's success leads to downloadSucceeded, which hands the
 * unpacking to a pool thread. The two steps share m_archivePath, so it has to be set before the
 * job starts.
 */
#include "modplatform/technic/SingleZipPackInstallTask.h"

#include "core/AppServices.h"
#include "core/archive/ArchiveOperations.h"
#include "core/files/FileSystem.h"
#include "net/cache/HttpMetaCache.h"

#include <QCryptographicHash>

namespace Technic {

SingleZipPackInstallTask::SingleZipPackInstallTask(const QUrl &sourceUrl, const QString &gameVersion)
    : TechnicInstallTask(gameVersion), m_sourceUrl(sourceUrl)
{
}

void SingleZipPackInstallTask::executeTask()
{
    const QString address = m_sourceUrl.toString();
    if (!isAllowedArchiveAddress(m_sourceUrl)) {
        emitFailed(tr("Refusing to download the modpack from %1: only https addresses are allowed").arg(address));
        return;
    }
    setStatus(tr("Downloading modpack:\n%1").arg(address));
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    if (!cache || !services->network()) {
        emitFailed(tr("Cannot download %1: no network is available").arg(address));
        return;
    }
    // The address is the platform's text: its hash, not its host and path, names the cache file.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(m_sourceUrl.toEncoded(), QCryptographicHash::Sha1).toHex());
    // The key is 40 hexadecimal digits, the 20 bytes of a SHA-1, so the same address comes back to
    // the same cache entry.
    auto entry = cache->lookupEntry(QStringLiteral("general"), QStringLiteral("technic/") + key);
    // Whatever an earlier install left under this key counts as out of date.
    entry->setStale(true);
    const auto path = entry->fullPath();
    if (!path) {
        emitFailed(tr("Cannot download %1: %2").arg(address, path.error()));
        return;
    }
    m_archivePath = *path;

    auto job = makeShared<NetJob>(tr("Modpack download"), services->network());
    job->addRequest(Net::Request::makeCachedDownload(m_sourceUrl, entry, Net::Request::ApiHeaders));
    connect(job.get(), &Task::succeeded, this, &SingleZipPackInstallTask::downloadSucceeded);
    runDownload(job, true);
}

void SingleZipPackInstallTask::downloadSucceeded()
{
    const QString target = FS::joinPaths(stagingPath(), QStringLiteral("minecraft"));
    qDebug() << "Attempting to create instance from" << m_archivePath;
    // The worker gets copies of both paths and touches no member of the task; of the unpacking's
    // outcome only an error is passed on.
    startExtraction([archive = m_archivePath, target]() -> Expected<void> {
        const auto extracted = ZLRZip::extractWholeArchive(archive, target);
        if (!extracted)
            return Unexpected(extracted.error());
        return {};
    });
    releaseDownload();
}

} // namespace Technic
