/*
 * Fetches a Java archive and unpacks it in two stages. executeTask refuses unusable input before
 * it makes a request, then downloads into a cache entry; the success of that job calls
 * extractJava, whose own success ends the task. m_entry is kept between the stages so that a
 * failed extraction can invalidate the cached archive.
 */
#include "java/download/ArchiveDownloadTask.h"

#include "core/AppServices.h"
#include "java/download/RuntimeDownload.h"
#include "java/download/RuntimeExtractTask.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetJob.h"
#include "net/Request.h"

namespace Java {

ArchiveDownloadTask::ArchiveDownloadTask(QUrl url, QString finalFolder, QString checksumType, QString checksumHash)
    : m_url(std::move(url)), m_finalFolder(std::move(finalFolder)), m_checksumType(std::move(checksumType)),
      m_checksumHash(std::move(checksumHash))
{
}

// Whatever still runs stops: the download's requests are aborted at once, the extraction
// stops at its next entry and removes its staging folder itself.
ArchiveDownloadTask::~ArchiveDownloadTask()
{
    stopStage();
}

bool ArchiveDownloadTask::abort()
{
    if (m_stage && m_stage->isRunning())
        return m_stage->abort();
    return Task::abort();
}

void ArchiveDownloadTask::executeTask()
{
    const auto validator = RuntimeDownload::checksumValidator(m_checksumType, m_checksumHash, m_url.toString());
    if (!validator) {
        emitFailed(validator.error());
        return;
    }
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    // A non-null cache also means that services is not null, which the call to network() below
    // relies on.
    if (!cache) {
        emitFailed(tr("Cannot download %1: there is no download cache").arg(m_url.toString()));
        return;
    }
    // The file name is the key of the cache entry below; an address ending in a slash has none.
    if (m_url.fileName().isEmpty()) {
        emitFailed(tr("Cannot download %1: the address names no file").arg(m_url.toString()));
        return;
    }

    m_entry = cache->lookupEntry(QStringLiteral("java"), m_url.fileName());
    const auto archivePath = m_entry->fullPath();
    if (!archivePath) {
        emitFailed(archivePath.error());
        return;
    }
    auto job = makeShared<NetJob>(QStringLiteral("JRE::DownloadJava"), services->network());
    auto request = Net::Request::makeCachedDownload(m_url, m_entry);
    request->sink()->attachValidator(*validator);
    job->addRequest(request);
    // The path is copied into the lambda because archivePath is gone by the time the download
    // ends.
    connect(job.get(), &Task::succeeded, this, [this, path = *archivePath] { extractJava(path); });
    runStage(job, tr("Downloading Java"));
}

void ArchiveDownloadTask::extractJava(const QString &archivePath)
{
    // The hash is hexadecimal text and is passed on as raw bytes: "0aff" becomes the two bytes 0a
    // and ff.
    auto extraction = makeShared<RuntimeExtractTask>(
        archivePath, m_finalFolder, RuntimeDownload::checksumAlgorithm(m_checksumType),
        QByteArray::fromHex(m_checksumHash.toLatin1()));

    // The extraction's own record of its progress, as a view of the steps shows it.
    auto record = std::make_shared<TaskStepProgress>();
    // The handlers share the record by pointer because it must outlive this call. Each changes the
    // record first and reports it after.
    const auto report = [this, record] { propagateStepProgress(*record); };
    connect(extraction.get(), &Task::progress, this, [record, report](qint64 current, qint64 total) {
        record->update(current, total);
        report();
    });
    connect(extraction.get(), &Task::status, this, [record, report](const QString &status) {
        record->status = status;
        report();
    });
    // The final state is reported before emitSucceeded, so the step shows as done before the task
    // ends.
    connect(extraction.get(), &Task::succeeded, this, [this, record, report] {
        record->state = TaskStepState::Succeeded;
        report();
        emitSucceeded();
    });
    connect(extraction.get(), &Task::failed, this, [this, record, report] {
        record->state = TaskStepState::Failed;
        report();
        // Whatever spoiled the extraction, the next attempt fetches the archive afresh.
        if (AppServices *services = AppServices::instance(); services && services->metacache())
            services->metacache()->invalidateEntry(m_entry);
    });
    runStage(extraction, tr("Extracting Java"));
}

} // namespace Java
