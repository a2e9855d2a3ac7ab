/*
 * Requests queue up on the owner's thread until startNext() moves a batch of them into one worker
 * job. When the job's future finishes, takeBatch() starts the next job and hands the results out.
 * The queue, the ticket counter and the batch flag are touched on the owner's side alone, while
 * read() is static and works on its own copy of the requests, so no lock is needed.
 */
#include "minecraft/skins/SkinDecoder.h"

#include "minecraft/skins/SkinModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent>

namespace {

// Small enough that a folder of many skins shows its images as they come, not all at the end.
constexpr qsizetype filesPerBatch = 32;

} // namespace

SkinFileStamp SkinFileStamp::of(const QString &path)
{
    return of(QFileInfo(path));
}

SkinFileStamp SkinFileStamp::of(const QFileInfo &file)
{
    if (!file.isFile())
        return {};
    return {file.size(), file.lastModified().toMSecsSinceEpoch()};
}

SkinDecoder::SkinDecoder(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<QList<SkinDecodeResult>>::finished, this, &SkinDecoder::takeBatch);
}

SkinDecoder::~SkinDecoder()
{
    // Cut first, so that the end of the cancelled job cannot call takeBatch() on an object being
    // destroyed.
    m_watcher.disconnect(this);
    m_queued.clear();
    if (m_running.isValid()) {
        m_running.cancel();
        m_running.waitForFinished();
    }
}

quint64 SkinDecoder::decode(const QString &path)
{
    m_queued.append({++m_lastTicket, path});
    if (!m_batchOut)
        startNext();
    return m_lastTicket;
}

void SkinDecoder::startNext()
{
    if (m_queued.isEmpty())
        return;
    // With 70 files queued, the batches hold 32, 32 and 6.
    const QList<Request> batch = m_queued.first(std::min(filesPerBatch, m_queued.size()));
    m_queued.remove(0, batch.size());
    m_batchOut = true;
    m_running = QtConcurrent::run(&m_pool, &SkinDecoder::read, batch);
    m_watcher.setFuture(m_running);
}

void SkinDecoder::takeBatch()
{
    // A job that returned early added no result, and result() needs one to exist.
    const QList<SkinDecodeResult> results = m_running.resultCount() > 0 ? m_running.result() : QList<SkinDecodeResult>();
    m_batchOut = false;
    // The next batch first: what the results start (a file read again) queues behind it.
    startNext();
    if (!results.isEmpty())
        emit decoded(results);
}

void SkinDecoder::read(QPromise<QList<SkinDecodeResult>> &promise, const QList<Request> &requests)
{
    QList<SkinDecodeResult> results;
    for (const Request &request : requests) {
        if (promise.isCanceled())
            return;
        // The stamp is taken before the pixels are read and compared with a second one afterwards,
        // so a write in between shows up as a changed size or time.
        SkinDecodeResult result{request.ticket, request.path, SkinFileStamp::of(request.path), false, {}};
        result.texture = SkinModel::readTexture(request.path);
        result.stable = SkinFileStamp::of(request.path) == result.stamp;
        results.append(result);
    }
    promise.addResult(results);
}
