#pragma once

#include "net/DownloadFile.h"
#include "net/sinks/FileWriter.h"
#include "net/SerialWorker.h"
#include "net/sinks/Sink.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkReply>
#include <QString>

#include <atomic>
#include <memory>

namespace Net {

// What a finished reply said, kept for the steps that run after its body reached the disk.
struct ReplyHead {
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;

    static ReplyHead of(const QNetworkReply &reply);
    // Header names compare case-insensitively; repeated headers are joined with ", ".
    bool has(const QByteArray &name) const;
    QByteArray value(const QByteArray &name) const;
};

// Writes the body to a file atomically: the body goes to a temporary file beside the target,
// which replaces the target only when the transfer and every validator succeeded. Any failure
// leaves the target with its previous content. The request's thread never waits on the disk:
// every piece of file work of the sink (making the temporary file, writing, hashing, putting in
// place, removing) runs in order on one queue, the file writer's (the job's, shared by all its
// sinks, or the sink's own). A small body is kept in memory and handed over whole once the reply
// has finished, so its file is made, written and put in place by one task; a larger one is
// handed over chunk by chunk as it comes. The validators always see the whole body
// before the file is put in place; their verdicts are asked on the request's thread unless
// they are all checksums. A reply without a body (204, 205, or a 304 to a request that did not
// ask whether the file changed) fills nothing and fails. The rename does not sync:
// unsyncedFile() names the file until the next init, and whoever ran the transfer makes it
// durable before reporting success.
class FileSink : public Sink {
    Q_DECLARE_TR_FUNCTIONS(Net::FileSink)

public:
    explicit FileSink(QString filename);
    // Cancels its transfer; an uncommitted file is removed. With a writer of its own it waits
    // for that writer.
    ~FileSink() override;

    // The writer of the job this sink's transfers belong to; set before the first init.
    void setWriter(std::shared_ptr<FileWriter> writer) { m_writer = std::move(writer); }

    Expected<InitOutcome> init(QNetworkRequest &request) override;
    Expected<void> write(const QByteArray &chunk) override;
    void finalize(QNetworkReply &reply, Completion done) override;
    void abort() override;
    // The target exists and is not empty.
    bool hasLocalData() override;
    bool isBehind() const override;
    bool holdsBack() override;
    QString writeFailure() const override;
    QString diskWithoutRoom() const override;
    void expectTotal(qint64 bytes) override;
    void whenDiscarded(std::function<void()> then) override;
    QString unsyncedFile() const override;

    const QString &filename() const { return m_filename; }

    // What writing a whole body came to; the disk only when it had no room.
    struct Written {
        Expected<void> result;
        QString diskWithoutRoom;
    };
    // For the writer's queue: a body kept in memory, in the parts it came in, goes to a temporary
    // file beside `target`, is checked by `checks` (checksums; none: not checked) and put in
    // place, with the errors and the disk named as a sink names them. Nothing is left behind on
    // failure. ownPlace: as DownloadFile::prepare.
    static Written writeWhole(const QString &target, bool ownPlace, const QByteArrayList &parts,
                              const QList<std::shared_ptr<Validator>> &checks);

    // The same in steps, for a body of a caller that is no sink and too large to keep (a file of
    // a batch): begun once, fed part by part as it comes, finished like writeWhole. Each step
    // runs on the writer's queue; a step after a failure or a cancellation does nothing, and the
    // first failure is kept in the transfer (error, failed).
    struct Transfer;
    static void beginBody(Transfer &transfer, bool ownPlace, const QList<std::shared_ptr<Validator>> &checks);
    static bool takeAll(Transfer &transfer, const QList<std::shared_ptr<Validator>> &validators,
                        const QByteArrayList &parts);
    static Written finishBody(Transfer &transfer, const QByteArrayList &parts,
                              const QList<std::shared_ptr<Validator>> &checks);

protected:
    // Hooks for a cache sink: asked first by init() and last by finalize(), after the new file
    // is in place or, for a confirmed copy (304), with the target as it was.
    virtual Expected<InitOutcome> initCache(QNetworkRequest &request);
    virtual void finalizeCache(const ReplyHead &reply, Completion done);
    // A reply without a body that confirms nothing: it fills no file and fails.
    virtual void refuseEmptyReply(const ReplyHead &reply, Completion done);

    bool wroteAnyData() const { return m_wroteAnyData; }
    // Runs `work` on the sink's queue; `answer` gets its result on this thread unless the
    // transfer was cancelled meanwhile (an abort, a new init, the sink's end).
    template <typename Work, typename Answer>
    void postToWriter(Work work, Answer answer);

private:
    FileWriter &writer();
    SerialWorker &queue() { return writer().worker(); }
    // The body outgrew memory: from here on its chunks go to the queue as they come.
    void startStreaming();
    // Which disk `file` is on, its free room and what it lacks of `stillNeeded` (unknown when 0
    // or less); `lacking` is whether it has too little room for that, or none at all.
    struct DiskRoom {
        QString where;
        QString note;
        bool lacking = false;
    };
    static DiskRoom roomFor(const QString &file, qint64 stillNeeded);
    // "Could not open FILE for writing: REASON", logged.
    static QString openFailure(const QString &file, const QString &reason);
    static bool take(Transfer &transfer, const QList<std::shared_ptr<Validator>> &validators, const QByteArray &data);
    // "Failed to commit changes to FILE: REASON", logged; `disk` gets the disk that had no room
    // for the `written` bytes, or nothing.
    static QString commitFailure(const QString &file, qint64 written, const QString &reason, QString *disk);
    void streamChunk(const QByteArray &chunk);
    // The transfer reads no more until the writer has worked its backlog down.
    void waitForWriter();
    qint64 keptSize() const;
    void finalizeBody(const ReplyHead &reply, const Completion &done);
    void verdictThenCommit(const ReplyHead &reply, const Completion &done);
    void commit(const ReplyHead &reply, const Completion &done);
    void afterCommit(const Expected<void> &committed, const ReplyHead &reply, const Completion &done);
    // Cancels the current transfer; its temporary file is removed after what is queued for it.
    void cancelTransfer();
    void holdSavePath();
    void releaseSavePath();

    QString m_filename;
    bool m_wroteAnyData = false;
    bool m_unsynced = false;
    // The save path the sink holds in the application's registry; empty when none.
    QString m_heldSavePath;
    bool m_openedBefore = false;
    // The disk that had no room when putting the file in place failed.
    QString m_commitDiskWithoutRoom;
    // The transfer under way; its cancellation is the one thing queued work and answers check.
    std::shared_ptr<Transfer> m_transfer;
    // The body while it is small enough to be handed over whole, in the parts it came in: joining
    // them here would copy every small file once more on the request's thread.
    QByteArrayList m_parts;
    // Answers queued on the job's writer hold a weak reference: they find the sink gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Declared last: a writer of the sink's own goes first, after its queue has run dry.
    std::shared_ptr<FileWriter> m_writer;
};

// The transfer's state shared with the work queued for it. `cancelled` is set on the sink's
// thread only; queued work skips itself once it is set, and answers, which run on the sink's
// thread, are dropped.
struct FileSink::Transfer {
    explicit Transfer(const QString &target) : file(target) {}

    bool isCancelled() const { return cancelled.load(); }

    DownloadFile file;
    std::atomic<bool> cancelled{false};
    // The writer's backlog was past its bound when this transfer handed over a chunk: it reads
    // no more until the writer wakes it. The sink's thread only.
    bool waiting = false;
    // Written by the queue before `failed` is set; the disk only when it had no room.
    QString error;
    QString diskWithoutRoom;
    std::atomic<bool> failed{false};
    // The failure was passed on to the request.
    std::atomic<bool> failureTold{false};
    // Of the whole body, when known (0 otherwise), and what the queue wrote of it so far.
    std::atomic<qint64> expectedTotal{0};
    qint64 written = 0;
    bool streamed = false;
    // The server was asked whether the file changed: a 304 then confirms the file in place.
    bool conditional = false;
    // The file is the target now: nothing of it is left to remove. The sink's thread only.
    bool committed = false;
};

template <typename Work, typename Answer>
void FileSink::postToWriter(Work work, Answer answer)
{
    queue().post(std::move(work), [transfer = m_transfer, answer = std::move(answer)](auto &&...result) mutable {
        if (transfer && !transfer->isCancelled())
            answer(std::forward<decltype(result)>(result)...);
    });
}

} // namespace Net
