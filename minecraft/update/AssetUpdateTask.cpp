/*
 * Works in two stages: executeTask fetches the asset index into the metadata cache, then
 * assetIndexFinished parses that file and starts a second job for the objects the store lacks.
 * Both jobs go through runJob, the second replacing the first, and the slots connected here decide
 * whether the task goes on, succeeds or fails. The instance is held weakly and may vanish during a
 * download, so each stage tests it before use.
 */
#include "minecraft/update/AssetUpdateTask.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/update/AssetIndex.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"

#include <QDebug>

namespace {

// The cache section of the index files. executeTask and forgetIndex must look up the same section
// and file name, or the wrong entry would be made stale.
const QString indexBase = QStringLiteral("asset_indexes");

} // namespace

AssetUpdateTask::AssetUpdateTask(MinecraftInstance *instance) : m_instance(instance) {}

AssetUpdateTask::~AssetUpdateTask() = default;

void AssetUpdateTask::executeTask()
{
    setStatus(tr("Updating assets index..."));
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const auto info = m_instance->packProfile()->launchProfile()->assetIndex();
    // The id names the index file, so it must stay inside the index folder.
    if (const auto path = Assets::indexPath(info->id); !path) {
        emitFailed(tr("Failed to read the assets index!") + QLatin1Char('\n') + path.error());
        return;
    }
    auto job = makeShared<NetJob>(tr("Asset index for %1").arg(m_instance->instanceName()),
                                  AppServices::instance()->network());

    auto entry = AppServices::instance()->metacache()->lookupEntry(indexBase, info->id + QStringLiteral(".json"));
    // Without this mark, a copy from an earlier run could be taken as current and the server not
    // asked.
    entry->setStale(true);
    qDebug() << "Asset index SHA1:" << info->sha1;
    auto request = Net::Request::makeCachedDownload(QUrl(info->url), entry, Net::Request::ApiHeaders);
    request->setSizeCap(Net::Request::metadataSizeCap);
    if (!info->sha1.isEmpty())
        request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, info->sha1));
    job->addRequest(request);

    // Connected before runJob, which starts the job at once.
    connect(job.get(), &NetJob::succeeded, this, &AssetUpdateTask::assetIndexFinished);
    connect(job.get(), &NetJob::failed, this, &AssetUpdateTask::assetIndexFailed);
    qDebug() << "Starting asset index download for" << m_instance->instanceName();
    runJob(job);
}

void AssetUpdateTask::assetIndexFinished()
{
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    qDebug() << "Finished asset index download for" << m_instance->instanceName();
    // Read from the profile again, not carried over from executeTask, so its path is checked again
    // too.
    const QString id = m_instance->packProfile()->launchProfile()->assetIndex()->id;
    const auto path = Assets::indexPath(id);
    // A refused path is put into the same type as a failed load, so the branch below handles both.
    auto index = path ? Assets::loadAssetIndex(id, *path) : Expected<AssetIndex>(Unexpected(path.error()));
    if (!index) {
        // The download succeeded but its content is of no use; left valid in the cache, the same
        // file could be offered to the next run.
        forgetIndex(id);
        emitFailed(tr("Failed to read the assets index!") + QLatin1Char('\n') + index.error());
        return;
    }
    auto job = index->downloadJob();
    // No job means that the store is complete, which ends the task well.
    if (!job) {
        emitSucceeded();
        return;
    }

    const QString base = Assets::assetBaseUrl();
    // The built-in address is shown by a fixed name, an override by its host alone, without the
    // path.
    const QString source = base == BuildInfo::current().resourceBase ? QStringLiteral("Mojang") : QUrl(base).host();
    setStatus(tr("Getting the asset files from %1...").arg(source));
    connect(job.get(), &NetJob::succeeded, this, &AssetUpdateTask::emitSucceeded);
    connect(job.get(), &NetJob::failed, this, &AssetUpdateTask::assetsFailed);
    runJob(job);
}

void AssetUpdateTask::forgetIndex(const QString &id)
{
    HttpMetaCache *cache = AppServices::instance()->metacache();
    cache->invalidateEntry(cache->lookupEntry(indexBase, id + QStringLiteral(".json")));
}

void AssetUpdateTask::assetIndexFailed(const QString &reason)
{
    // The instance is needed only for the log line; the failure is reported even when it is gone.
    qDebug() << (m_instance ? m_instance->instanceName() : QString()) + QStringLiteral(": Failed asset index download");
    emitFailed(tr("Failed to download the assets index:\n%1").arg(reason));
}

void AssetUpdateTask::assetsFailed(const QString &reason)
{
    emitFailed(tr("Failed to download assets:\n%1").arg(reason));
}
