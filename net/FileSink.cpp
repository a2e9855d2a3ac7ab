#include "net/FileSink.h"

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"
#include "net/ChecksumValidator.h"
#include "net/DownloadFile.h"
#include "net/NetLogging.h"

#include <QFileInfo>
#include <QNetworkRequest>

#include <atomic>
#include <utility>

namespace Net {

namespace {

// Past this many bytes waiting for the disk the request stops reading; below the lower mark it
// reads on. The network layer holds a bounded read-ahead on top of this.
constexpr qint64 behindMark = 4 * 1024 * 1024;
constexpr qint64 caughtUpMark = 1024 * 1024;
// A body up to this size is kept in memory and written whole when the reply has finished.
constexpr qint64 wholeBodyLimit = 1024 * 1024;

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

// One transfer's file and what the workers learned while writing it. Shared between the sink
// and the tasks it queued; a worker writes `error` before it sets `failed`.
struct FileSink::Output {
    explicit Output(const QString &target) : file(target) {}

    DownloadFile file;
    // Bytes given and not yet taken by the disk, and by the validators, while streaming.
    std::atomic<qint64> pendingWrite{0};
    std::atomic<qint64> pendingHash{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> behind{false};
    std::atomic<bool> cancelled{false};
    QString error;
    // Streamed chunk by chunk through the sink's own worker, not written whole by the writer.
    bool streamed = false;
};

// Runs on a worker; false, with the error recorded, when the data did not reach the file.
bool FileSink::writeOut(Output &output, const QByteArray &data, const QString &target)
{
    if (output.cancelled || output.failed)
        return false;
    if (auto written = output.file.write(data); !written) {
        const QString reason = written.error().isEmpty() ? tr("Validators failed") : written.error();
        output.error = tr("Failed writing into %1: %2").arg(target, reason);
        qCCritical(taskNetLogC) << output.error;
        output.failed = true;
        return false;
    }
    return true;
}

FileSink::FileSink(QString filename) : m_filename(std::move(filename)) {}

FileSink::~FileSink()
{
    m_alive.reset();
    if (m_output)
        m_output->cancelled = true;
    if (m_streamWriter) {
        m_streamWriter->cancel();
        m_streamWriter->waitForIdle();
    }
    // A writer of its own goes with the sink and waits for its task; the job's runs on and
    // skips what was queued for this sink.
    if (m_ownWriter) {
        m_writer->worker().cancel();
        m_writer->worker().waitForIdle();
    }
    m_output.reset(); // an uncommitted file is removed here, or by the last task holding it
    releaseSavePath();
}

FileWriter &FileSink::writer()
{
    if (!m_writer) {
        m_writer = std::make_shared<FileWriter>();
        m_ownWriter = true;
    }
    return *m_writer;
}

SerialWorker &FileSink::queueOf(const Output &output)
{
    return output.streamed ? *m_streamWriter : writer().worker();
}

Expected<Sink::InitOutcome> FileSink::init(QNetworkRequest &request)
{
    auto outcome = initCache(request);
    if (!outcome || *outcome == InitOutcome::Satisfied)
        return outcome;

    if (!writer().makeParentFolder(m_filename)) {
        qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
        return Unexpected(tr("Could not create folder"));
    }

    discardOutput(); // the body of a redirect, say
    ++m_generation;
    m_wroteAnyData = false;
    m_unsynced = false;
    m_body.clear();
    auto output = std::make_shared<Output>(m_filename);
    if (auto opened = output->file.open(); !opened) {
        const QString error = tr("Could not open %1 for writing: %2").arg(m_filename, opened.error());
        qCCritical(taskNetLogC) << error;
        return Unexpected(error);
    }
    m_output = std::move(output);
    holdSavePath();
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
    if (!m_output->streamed) {
        if (m_body.size() + chunk.size() <= wholeBodyLimit) {
            m_body.append(chunk);
            return {};
        }
        startStreaming();
    }
    streamChunk(chunk);
    return {};
}

void FileSink::startStreaming()
{
    m_output->streamed = true;
    if (!m_streamWriter)
        m_streamWriter = std::make_unique<SerialWorker>();
    // The validators start behind whatever the last transfer left on the writer.
    if (!validators().isEmpty()) {
        writer().worker().post([validators = validators()] {
            for (const auto &validator : validators)
                validator->init();
        });
    }
    if (!m_body.isEmpty())
        streamChunk(std::exchange(m_body, QByteArray()));
}

// Only a stage that may let the reader go on answers; without validators there is no hashing
// stage at all.
void FileSink::streamChunk(const QByteArray &chunk)
{
    const qint64 size = chunk.size();
    const bool hashes = !validators().isEmpty();
    const qint64 toWrite = m_output->pendingWrite.fetch_add(size) + size;
    const qint64 toHash = hashes ? m_output->pendingHash.fetch_add(size) + size : 0;
    if (toWrite > behindMark || toHash > behindMark)
        m_output->behind = true;
    // The sink's own worker drops its answers itself when aborted or destroyed.
    m_streamWriter->postAnsweringIf(
        [output = m_output, chunk, target = m_filename] {
            writeOut(*output, chunk, target);
            output->pendingWrite -= chunk.size();
            return stageCaughtUp(*output);
        },
        [this] { caughtUp(); });
    if (!hashes)
        return;
    writer().worker().postAnsweringIf(
        [output = m_output, chunk, validators = validators()] {
            if (!output->cancelled) {
                for (const auto &validator : validators)
                    validator->write(chunk);
            }
            output->pendingHash -= chunk.size();
            return stageCaughtUp(*output);
        },
        guarded([this] { caughtUp(); }));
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
    if (m_output && m_output->streamed) {
        finalizeStreamed(head, newBody, done);
        return;
    }
    if (!newBody) {
        // Nothing reached the disk: the answer needs no worker.
        discardOutput();
        finalizeCache(head, done);
        return;
    }
    finalizeWhole(head, done);
}

// One task takes the whole body through the validators and into the file; the verdicts are then
// asked here and the file is put in place by a second one. A checksum's verdict needs nothing of
// this thread: with checksums alone, the same task asks them and puts the file in place.
void FileSink::finalizeWhole(const ReplyHead &reply, const Completion &done)
{
    if (!m_output) {
        done(Unexpected(tr("Failed to commit changes to %1: %2").arg(m_filename, tr("the file is not open"))));
        return;
    }
    const bool checksumsOnly = std::all_of(validators().cbegin(), validators().cend(), [](const auto &validator) {
        return dynamic_cast<const ChecksumValidator *>(validator.get()) != nullptr;
    });
    if (checksumsOnly) {
        finalizeWholeAtOnce(reply, done);
        return;
    }
    postToWriter(
        [output = m_output, body = std::exchange(m_body, QByteArray()), validators = validators(),
         target = m_filename] {
            if (output->cancelled)
                return false;
            for (const auto &validator : validators) {
                validator->init();
                validator->write(body);
            }
            return writeOut(*output, body, target);
        },
        [this, output = m_output, reply, done](bool) { afterDrain(output, reply, true, done); });
}

void FileSink::finalizeWholeAtOnce(const ReplyHead &reply, const Completion &done)
{
    // What the task reached: the verdict on the body written, then the commit.
    struct Outcome {
        Expected<void> checked;
        Expected<void> committed;
    };
    postToWriter(
        [output = m_output, body = std::exchange(m_body, QByteArray()), validators = validators(),
         target = m_filename]() -> Outcome {
            if (output->cancelled)
                return {Unexpected(QString()), {}};
            for (const auto &validator : validators) {
                validator->init();
                validator->write(body);
            }
            if (!writeOut(*output, body, target))
                return {Unexpected(output->error), {}};
            for (const auto &validator : validators) {
                if (auto verdict = validator->validate(); !verdict)
                    return {verdict, {}}; // the following abort drops the temporary file
            }
            return {{}, output->file.commit()};
        },
        [this, output = m_output, reply, done](const Outcome &outcome) {
            if (output != m_output)
                return; // aborted or started anew meanwhile
            if (!outcome.checked) {
                done(outcome.checked);
                return;
            }
            afterCommit(output, outcome.committed, reply, done);
        });
}

// Queued behind the chunks on both workers: when both answered, every chunk is written and
// hashed.
void FileSink::finalizeStreamed(const ReplyHead &reply, bool newBody, const Completion &done)
{
    auto waiting = std::make_shared<int>(2);
    const auto drained = [this, waiting, output = m_output, reply, newBody, done](bool) {
        if (--*waiting == 0)
            afterDrain(output, reply, newBody, done);
    };
    postToWriter([] { return true; }, drained);
    m_streamWriter->post([] { return true; }, drained);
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
    // Asked here, with the workers done with the body: a validator may touch this thread's
    // objects.
    if (auto verdict = finalizeValidators(); !verdict) {
        done(verdict); // the following abort drops the temporary file
        return;
    }
    commit(output, reply, done);
}

void FileSink::commit(const std::shared_ptr<Output> &output, const ReplyHead &reply, const Completion &done)
{
    auto work = [output]() -> Expected<void> {
        if (output->cancelled)
            return Unexpected(QString());
        return output->file.commit();
    };
    auto answer = [this, output, reply, done](const Expected<void> &committed) {
        afterCommit(output, committed, reply, done);
    };
    if (output->streamed)
        m_streamWriter->post(std::move(work), std::move(answer));
    else
        postToWriter(std::move(work), std::move(answer));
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
    ++m_generation;
    if (m_streamWriter)
        m_streamWriter->cancel();
    discardOutput();
    m_body.clear();
    m_wroteAnyData = false;
    writer().worker().post([validators = validators()] {
        for (const auto &validator : validators)
            validator->abort();
    });
}

void FileSink::discardOutput()
{
    if (!m_output)
        return;
    m_output->cancelled = true;
    // The temporary file goes once its queue is done with it; the target is never touched.
    SerialWorker &queue = queueOf(*m_output);
    queue.post([output = std::move(m_output)] { output->file.discard(); });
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
