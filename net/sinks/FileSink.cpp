#include "net/sinks/FileSink.h"

#include "core/AppServices.h"
#include "core/files/DiskRoom.h"
#include "core/files/SavePathRegistry.h"
#include "net/ChecksumValidator.h"
#include "net/DownloadFile.h"
#include "net/NetLogging.h"

#include <QFileInfo>
#include <QNetworkRequest>

#include <algorithm>
#include <optional>
#include <utility>

namespace Net {

namespace {

// A body up to this size is kept in memory and written whole when the reply has finished.
constexpr qint64 wholeBodyLimit = 1024 * 1024;

void initAll(const QList<std::shared_ptr<Validator>> &validators)
{
    for (const auto &validator : validators)
        validator->init();
}

// A failed verdict says which file failed it: a checksum's gives the two sums alone.
Expected<void> verdictOn(Validator &validator, const QString &file)
{
    auto verdict = validator.validate();
    if (!verdict && !validator.verdictNamesFile())
        return Unexpected(FileSink::tr("%1: %2").arg(file, verdict.error()));
    return verdict;
}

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

// Runs on the queue: the data goes to the file and to the validators; false, with the error
// recorded, when it did not reach the file.
bool FileSink::take(Transfer &transfer, const QList<std::shared_ptr<Validator>> &validators, const QByteArray &data)
{
    if (transfer.isCancelled() || transfer.failed)
        return false;
    // The first data makes the file, here on the queue: the request's thread makes none, and a
    // small body costs the queue one task, not one to make its file as well.
    if (auto created = transfer.file.create(); !created) {
        transfer.error = openFailure(transfer.file.target(), created.error());
        transfer.failed = true;
        return false;
    }
    if (auto written = transfer.file.write(data); !written) {
        const DiskRoom room = roomFor(transfer.file.target(), transfer.expectedTotal - transfer.written);
        transfer.error = tr("Failed writing into %1: %2. %3").arg(transfer.file.target(), written.error(), room.note);
        if (room.lacking)
            transfer.diskWithoutRoom = room.where;
        qCCritical(taskNetLogC) << transfer.error;
        transfer.failed = true;
        return false;
    }
    transfer.written += data.size();
    for (const auto &validator : validators)
        validator->write(data);
    return true;
}

bool FileSink::takeAll(Transfer &transfer, const QList<std::shared_ptr<Validator>> &validators,
                       const QByteArrayList &parts)
{
    if (parts.isEmpty())
        return take(transfer, validators, {});
    for (const QByteArray &part : parts) {
        if (!take(transfer, validators, part))
            return false;
    }
    return true;
}

// The last of the body reaches the disk only at the commit, so a full disk may show first then;
// the temporary file is gone, and the disk is judged against the whole body.
QString FileSink::commitFailure(const QString &file, qint64 written, const QString &reason, QString *disk)
{
    const DiskRoom room = roomFor(file, written);
    if (room.lacking)
        *disk = room.where;
    const QString error = tr("Failed to commit changes to %1: %2").arg(file, reason);
    qCCritical(taskNetLogC) << error;
    return error;
}

FileSink::Written FileSink::writeWhole(const QString &target, bool ownPlace, const QByteArrayList &parts,
                                       const QList<std::shared_ptr<Validator>> &checks)
{
    Transfer transfer(target); // its temporary file goes with it unless committed
    beginBody(transfer, ownPlace, checks);
    return finishBody(transfer, parts, checks);
}

void FileSink::beginBody(Transfer &transfer, bool ownPlace, const QList<std::shared_ptr<Validator>> &checks)
{
    if (transfer.isCancelled() || transfer.failed)
        return;
    if (auto prepared = transfer.file.prepare(ownPlace); !prepared) {
        transfer.error = openFailure(transfer.file.target(), prepared.error());
        transfer.failed = true;
        return;
    }
    initAll(checks);
}

FileSink::Written FileSink::finishBody(Transfer &transfer, const QByteArrayList &parts,
                                       const QList<std::shared_ptr<Validator>> &checks)
{
    const QString &target = transfer.file.target();
    if (!takeAll(transfer, checks, parts))
        return {Unexpected(transfer.error), transfer.diskWithoutRoom};
    for (const auto &check : checks) {
        if (auto verdict = verdictOn(*check, target); !verdict)
            return {verdict, {}};
    }
    if (auto committed = transfer.file.commit(); !committed) {
        Written written;
        written.result = Unexpected(commitFailure(target, transfer.written, committed.error(), &written.diskWithoutRoom));
        return written;
    }
    return {{}, {}};
}

// Said, and logged, the same whether the target was refused before the transfer or its temporary
// file could not be made when the first data came.
QString FileSink::openFailure(const QString &file, const QString &reason)
{
    const QString error = tr("Could not open %1 for writing: %2").arg(file, reason);
    qCCritical(taskNetLogC) << error;
    return error;
}

FileSink::DiskRoom FileSink::roomFor(const QString &file, qint64 stillNeeded)
{
    const ::DiskRoom room = ::DiskRoom::of(file, stillNeeded);
    return {room.where, room.note, room.lacking};
}

FileSink::FileSink(QString filename) : m_filename(std::move(filename)) {}

FileSink::~FileSink()
{
    // A writer of its own goes with the sink and waits for its queue; the job's runs on and
    // skips what was queued for this transfer.
    cancelTransfer();
    releaseSavePath();
}

FileWriter &FileSink::writer()
{
    if (!m_writer)
        m_writer = std::make_shared<FileWriter>();
    return *m_writer;
}

Expected<Sink::InitOutcome> FileSink::init(QNetworkRequest &request)
{
    cancelTransfer(); // the last transfer's, or a redirect's body
    m_wroteAnyData = false;
    m_commitDiskWithoutRoom.clear();
    m_unsynced = false;
    m_parts.clear();

    auto outcome = initCache(request);
    if (!outcome || *outcome == InitOutcome::Satisfied)
        return outcome;

    if (!writer().makeParentFolder(m_filename)) {
        qCCritical(taskNetLogC) << "Could not create folder for " + m_filename;
        return Unexpected(tr("Could not create folder"));
    }
    auto transfer = std::make_shared<Transfer>(m_filename);
    // Another run (a retry, a redirect) follows one that may have failed on what stands at the
    // target: it looks again.
    const bool ownPlace = !m_openedBefore && writer().ownsPlaceOf(m_filename);
    m_openedBefore = true;
    if (auto opened = transfer->file.prepare(ownPlace); !opened) {
        return Unexpected(openFailure(m_filename, opened.error()));
    }
    transfer->conditional = request.hasRawHeader("If-None-Match") || request.hasRawHeader("If-Modified-Since");
    m_transfer = std::move(transfer);
    holdSavePath();
    return InitOutcome::Proceed;
}

Expected<void> FileSink::write(const QByteArray &chunk)
{
    // After a failed write the request keeps delivering chunks until the reply ends; they have
    // nowhere to go.
    if (!m_transfer || m_transfer->isCancelled())
        return Unexpected(tr("Failed writing into %1: %2").arg(m_filename, tr("the file is not open")));
    if (m_transfer->failed)
        return Unexpected(m_transfer->error);
    if (chunk.isEmpty())
        return {};

    m_wroteAnyData = true;
    if (!m_transfer->streamed) {
        // A body known to be larger goes to the disk from its first part: gathering its first
        // megabyte here would only grow a buffer, copy by copy, to be thrown away.
        if (m_transfer->expectedTotal <= wholeBodyLimit && keptSize() + chunk.size() <= wholeBodyLimit) {
            m_parts.append(chunk);
            return {};
        }
        startStreaming();
    }
    streamChunk(chunk);
    return {};
}

void FileSink::startStreaming()
{
    m_transfer->streamed = true;
    queue().post([validators = validators(), transfer = m_transfer] {
        if (!transfer->isCancelled())
            initAll(validators);
    });
    for (const QByteArray &part : std::exchange(m_parts, {}))
        streamChunk(part);
}

// A body kept in memory is at most a megabyte in a few parts: adding them up costs less than
// keeping a second count in step with them.
qint64 FileSink::keptSize() const
{
    qint64 size = 0;
    for (const QByteArray &part : m_parts)
        size += part.size();
    return size;
}

void FileSink::waitForWriter()
{
    if (m_transfer->waiting)
        return;
    m_transfer->waiting = true;
    writer().wakeAfterCatchUp([this, alive = std::weak_ptr<bool>(m_alive), transfer = m_transfer] {
        if (alive.expired() || transfer->isCancelled())
            return;
        transfer->waiting = false;
        caughtUp();
    });
}

void FileSink::streamChunk(const QByteArray &chunk)
{
    if (writer().handOver(chunk.size()))
        waitForWriter();
    // The writer outlives every task on its queue.
    queue().postAnsweringIf(
        [transfer = m_transfer, chunk, validators = validators(), writer = &writer()] {
            const bool took = take(*transfer, validators, chunk);
            writer->workedOff(chunk.size());
            // The first failure is told at once: the request stops the transfer on it.
            return !took && transfer->failed && !transfer->failureTold.exchange(true);
        },
        [this, transfer = m_transfer] {
            if (!transfer->isCancelled())
                caughtUp();
        });
}

bool FileSink::isBehind() const
{
    return m_transfer && m_transfer->waiting;
}

// A transfer of the job that has not handed anything over holds back too while the shared
// writer is behind: reading on, it would hand its piece over on top of the backlog.
bool FileSink::holdsBack()
{
    if (!m_transfer)
        return false;
    if (!m_transfer->waiting && writer().isStalled())
        waitForWriter();
    return m_transfer->waiting;
}

QString FileSink::writeFailure() const
{
    return m_transfer && m_transfer->failed ? m_transfer->error : QString();
}

QString FileSink::diskWithoutRoom() const
{
    if (m_transfer && m_transfer->failed)
        return m_transfer->diskWithoutRoom;
    return m_commitDiskWithoutRoom;
}

void FileSink::expectTotal(qint64 bytes)
{
    if (m_transfer)
        m_transfer->expectedTotal = bytes;
}

// Behind the removal cancelTransfer() queued; the job's writer outlives the sink, so the answer
// checks that the sink's request still waits for it.
void FileSink::whenDiscarded(std::function<void()> then)
{
    queue().post([] { return true; }, [alive = std::weak_ptr<bool>(m_alive), then = std::move(then)](bool) {
        if (!alive.expired())
            then();
    });
}

void FileSink::finalize(QNetworkReply &reply, Completion done)
{
    const ReplyHead head = ReplyHead::of(reply);
    if (!m_transfer) {
        done(Unexpected(tr("Failed to commit changes to %1: %2").arg(m_filename, tr("the file is not open"))));
        return;
    }
    if (isBodyless(head.status) && !m_wroteAnyData) {
        // Only a copy the server was asked about can be confirmed; anything else left the
        // file unfilled and its checksum unchecked.
        if (head.status != 304 || !m_transfer->conditional) {
            refuseEmptyReply(head, done);
            return;
        }
        // The temporary file is not needed; it goes before the cache looks at the target.
        queue().post([transfer = m_transfer] { transfer->file.discard(); });
        finalizeCache(head, done);
        return;
    }
    finalizeBody(head, done);
}

// The last task on the queue hands over what is left of the body; after it every byte is
// written and hashed. Checksums need nothing of this thread: with checksums alone the same task
// asks them and puts the file in place.
void FileSink::finalizeBody(const ReplyHead &reply, const Completion &done)
{
    const bool checksumsOnly = std::all_of(validators().cbegin(), validators().cend(), [](const auto &validator) {
        return dynamic_cast<const ChecksumValidator *>(validator.get()) != nullptr;
    });
    // What the task reached: the body taken and checked, then put in place.
    struct Outcome {
        Expected<void> checked;
        std::optional<Expected<void>> committed;
    };
    // The transfer is over: what it hands over now holds back the job's other transfers only.
    const qint64 size = keptSize();
    writer().handOver(size);
    postToWriter(
        [transfer = m_transfer, parts = std::exchange(m_parts, {}), size, validators = validators(), checksumsOnly,
         file = m_filename, writer = &writer()]() -> Outcome {
            if (!transfer->streamed)
                initAll(validators);
            const bool took = takeAll(*transfer, validators, parts);
            writer->workedOff(size);
            if (!took)
                return {Unexpected(transfer->error), std::nullopt};
            if (!checksumsOnly)
                return {{}, std::nullopt};
            for (const auto &validator : validators) {
                if (auto verdict = verdictOn(*validator, file); !verdict)
                    return {verdict, std::nullopt};
            }
            return {{}, transfer->file.commit()};
        },
        [this, reply, done](const Outcome &outcome) {
            if (!outcome.checked) {
                done(outcome.checked); // the following abort drops the temporary file
                return;
            }
            if (outcome.committed) {
                afterCommit(*outcome.committed, reply, done);
                return;
            }
            verdictThenCommit(reply, done);
        });
}

// Asked here, with the queue done with the body: a validator may touch this thread's objects.
void FileSink::verdictThenCommit(const ReplyHead &reply, const Completion &done)
{
    for (const auto &validator : validators()) {
        if (auto verdict = verdictOn(*validator, m_filename); !verdict) {
            done(verdict); // the following abort drops the temporary file
            return;
        }
    }
    postToWriter([transfer = m_transfer] { return transfer->file.commit(); },
                 [this, reply, done](const Expected<void> &committed) { afterCommit(committed, reply, done); });
}

void FileSink::afterCommit(const Expected<void> &committed, const ReplyHead &reply, const Completion &done)
{
    if (!committed) {
        done(Unexpected(commitFailure(m_filename, m_transfer ? m_transfer->written : 0, committed.error(),
                                      &m_commitDiskWithoutRoom)));
        return;
    }
    m_unsynced = true;
    if (m_transfer)
        m_transfer->committed = true;
    releaseSavePath();
    finalizeCache(reply, done);
}

void FileSink::abort()
{
    cancelTransfer();
    m_parts.clear();
    m_wroteAnyData = false;
    queue().post([validators = validators()] {
        for (const auto &validator : validators)
            validator->abort();
    });
}

void FileSink::cancelTransfer()
{
    if (!m_transfer)
        return;
    m_transfer->cancelled = true;
    // Behind what is queued for it; a committed file is the target now and stays, and a job of
    // thousands of files does not wake its writer once more for each when it goes.
    if (!m_transfer->committed)
        queue().post([transfer = std::move(m_transfer)] { transfer->file.discard(); });
    m_transfer.reset();
    releaseSavePath();
}

void FileSink::holdSavePath()
{
    if (!m_heldSavePath.isEmpty() || !m_transfer)
        return;
    if (auto *services = AppServices::instance()) {
        m_heldSavePath = m_transfer->file.savePathPrefix();
        services->savePaths().holdSavePath(m_heldSavePath);
    }
}

// The very prefix held is given back, without looking at the working folder again.
void FileSink::releaseSavePath()
{
    if (m_heldSavePath.isEmpty())
        return;
    const QString held = std::exchange(m_heldSavePath, QString());
    if (auto *services = AppServices::instance())
        services->savePaths().releaseSavePath(held);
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

void FileSink::refuseEmptyReply(const ReplyHead &reply, Completion done)
{
    const QString error = tr("The server sent no content for %1 (HTTP %2)").arg(m_filename).arg(reply.status);
    qCWarning(taskNetLogC) << error;
    done(Unexpected(error));
}

} // namespace Net
