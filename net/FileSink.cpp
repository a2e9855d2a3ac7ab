#include "net/FileSink.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/SavePathRegistry.h"
#include "net/DownloadFile.h"
#include "net/NetLogging.h"

#include <QFileInfo>
#include <QNetworkRequest>

#include <atomic>

namespace Net {

namespace {

// Past this many bytes waiting for the disk the request stops reading; below the lower mark it
// reads on. The network layer holds a bounded read-ahead on top of this.
constexpr qint64 behindMark = 4 * 1024 * 1024;
constexpr qint64 caughtUpMark = 1024 * 1024;

} // namespace

ReplyHead ReplyHead::of(const QNetworkReply &reply)
{
    return {reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply.rawHeaderPairs()};
}

bool ReplyHead::has(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(), [&name](const QNetworkReply::RawHeaderPair &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QByteArray ReplyHead::value(const QByteArray &name) const
{
    QByteArrayList values;
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values.join(", ");
}

// One transfer's file and what the worker learned while writing it. Shared between the sink
// and the tasks it queued; the worker writes `error` before it sets `failed`.
struct FileSink::Output {
    explicit Output(const QString &target) : file(target) {}

    DownloadFile file;
    // Bytes given and not yet taken by the disk, and by the validators.
    std::atomic<qint64> pendingWrite{0};
    std::atomic<qint64> pendingHash{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> behind{false};
    std::atomic<bool> cancelled{false};
    QString error;
};

FileSink::FileSink(QString filename) : m_filename(std::move(filename)) {}

FileSink::~FileSink()
{
    m_hasher.cancel();
    m_worker.cancel();
    m_hasher.waitForIdle();
    m_worker.waitForIdle();
    m_output.reset(); // an uncommitted file is removed here
    releaseSavePath();
}

Expected<Sink::InitOutcome> FileSink::init(QNetworkRequest &request)
{
    auto outcome = initCache(request);
    if (!outcome || *outcome == InitOutcome::Satisfied)
        return outcome;

    if (!FS::makeParentFolder(m_filename)) {
        qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
        return Unexpected(tr("Could not create folder"));
    }

    discardOutput(); // the body of a redirect, say
    m_wroteAnyData = false;
    m_unsynced = false;
    auto output = std::make_shared<Output>(m_filename);
    if (auto opened = output->file.open(); !opened) {
        const QString error = tr("Could not open %1 for writing: %2").arg(m_filename, opened.error());
        qCCritical(taskNetLogC) << error;
        return Unexpected(error);
    }
    m_output = std::move(output);
    holdSavePath();
    // Validators are fed on their worker; their start is queued behind whatever the last
    // transfer left there.
    m_hasher.post([validators = validators()] {
        for (const auto &validator : validators)
            validator->init();
    });
    return InitOutcome::Proceed;
}

Expected<void> FileSink::write(const QByteArray &chunk)
{
    // After a failed write the request keeps delivering chunks until the reply ends; they have
    // nowhere to go.
    if (!m_output)
        return Unexpected(tr("Failed writing into %1: %2").arg(m_filename, tr("the file is not open")));
    if (m_output->failed)
        return Unexpected(m_output->error);
    if (chunk.isEmpty())
        return {};

    m_wroteAnyData = true;
    const qint64 size = chunk.size();
    const qint64 toWrite = m_output->pendingWrite.fetch_add(size) + size;
    const qint64 toHash = m_output->pendingHash.fetch_add(size) + size;
    if (toWrite > behindMark || toHash > behindMark)
        m_output->behind = true;
    const auto answer = [this](bool caughtUpNow) {
        if (caughtUpNow)
            caughtUp();
    };
    const QString target = m_filename;
    m_worker.post(
        [output = m_output, chunk, target] {
            if (!output->cancelled && !output->failed) {
                if (auto written = output->file.write(chunk); !written) {
                    const QString reason = written.error().isEmpty() ? tr("Validators failed") : written.error();
                    output->error = tr("Failed writing into %1: %2").arg(target, reason);
                    qCCritical(taskNetLogC) << output->error;
                    output->failed = true;
                }
            }
            output->pendingWrite -= chunk.size();
            return stageCaughtUp(*output);
        },
        answer);
    m_hasher.post(
        [output = m_output, chunk, validators = validators()] {
            if (!output->cancelled) {
                for (const auto &validator : validators)
                    validator->write(chunk);
            }
            output->pendingHash -= chunk.size();
            return stageCaughtUp(*output);
        },
        answer);
    return {};
}

// Each stage counts its chunk off before it looks at the other, so the later of the two sees
// both caught up.
bool FileSink::stageCaughtUp(Output &output)
{
    return output.pendingWrite <= caughtUpMark && output.pendingHash <= caughtUpMark && output.behind.exchange(false);
}

bool FileSink::isBehind() const
{
    return m_output && m_output->behind;
}

void FileSink::finalize(QNetworkReply &reply, Completion done)
{
    const ReplyHead head = ReplyHead::of(reply);
    // A reply without a new body (304 Not Modified, 204 No Content) leaves the target as it is.
    const bool newBody = head.status == 200 || head.status == 203 || m_wroteAnyData;
    // Queued behind the chunks on both workers: when both answered, every chunk is written and
    // hashed.
    auto waiting = std::make_shared<int>(2);
    const auto drained = [this, waiting, output = m_output, head, newBody, done](bool) {
        if (--*waiting == 0)
            afterDrain(output, head, newBody, done);
    };
    m_hasher.post([] { return true; }, drained);
    m_worker.post([] { return true; }, drained);
}

void FileSink::afterDrain(const std::shared_ptr<Output> &output, const ReplyHead &reply, bool newBody,
                          const Completion &done)
{
    if (output != m_output)
        return; // aborted or started anew meanwhile
    if (output && output->failed) {
        done(Unexpected(output->error));
        return;
    }
    if (!newBody) {
        discardOutput();
        finalizeCache(reply, done);
        return;
    }
    if (!output) {
        done(Unexpected(tr("Failed to commit changes to %1: %2").arg(m_filename, tr("the file is not open"))));
        return;
    }
    // Asked here, with both workers idle: a validator may touch this thread's objects.
    if (auto verdict = finalizeValidators(); !verdict) {
        done(verdict); // the following abort drops the temporary file
        return;
    }
    m_worker.post(
        [output]() -> Expected<void> {
            if (output->cancelled)
                return Unexpected(QString());
            return output->file.commit();
        },
        [this, output, reply, done](const Expected<void> &committed) { afterCommit(output, committed, reply, done); });
}

void FileSink::afterCommit(const std::shared_ptr<Output> &output, const Expected<void> &committed,
                           const ReplyHead &reply, const Completion &done)
{
    if (output != m_output)
        return;
    if (!committed) {
        const QString error = tr("Failed to commit changes to %1: %2").arg(m_filename, committed.error());
        qCCritical(taskNetLogC) << error;
        done(Unexpected(error));
        return;
    }
    m_unsynced = true;
    m_output.reset();
    releaseSavePath();
    finalizeCache(reply, done);
}

void FileSink::abort()
{
    // Chunks not yet taken and answers not yet delivered.
    m_hasher.cancel();
    m_worker.cancel();
    discardOutput();
    m_wroteAnyData = false;
    m_hasher.post([validators = validators()] {
        for (const auto &validator : validators)
            validator->abort();
    });
}

void FileSink::discardOutput()
{
    if (!m_output)
        return;
    m_output->cancelled = true;
    // The temporary file goes once the worker is done with it; the target is never touched.
    m_worker.post([output = std::move(m_output)] { output->file.discard(); });
    m_output.reset();
    releaseSavePath();
}

void FileSink::holdSavePath()
{
    if (m_holdsSavePath)
        return;
    if (auto *services = AppServices::instance()) {
        services->savePaths().holdSavePath(QFileInfo(m_filename).absoluteFilePath() + QLatin1Char('.'));
        m_holdsSavePath = true;
    }
}

void FileSink::releaseSavePath()
{
    if (!m_holdsSavePath)
        return;
    m_holdsSavePath = false;
    if (auto *services = AppServices::instance())
        services->savePaths().releaseSavePath(QFileInfo(m_filename).absoluteFilePath() + QLatin1Char('.'));
}

bool FileSink::hasLocalData()
{
    const QFileInfo info(m_filename);
    return info.exists() && info.size() > 0;
}

QString FileSink::unsyncedFile() const
{
    return m_unsynced ? m_filename : QString();
}

Expected<Sink::InitOutcome> FileSink::initCache(QNetworkRequest &)
{
    return InitOutcome::Proceed;
}

void FileSink::finalizeCache(const ReplyHead &, Completion done)
{
    done({});
}

} // namespace Net
