#pragma once

#include "net/FileWriter.h"
#include "net/SerialWorker.h"
#include "net/Sink.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkReply>
#include <QString>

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
// leaves the target with its previous content. The request's thread never waits on the disk: a
// small body is kept in memory and, once the reply has finished, written, hashed and put in
// place in one go by the file writer (the job's, shared by all its sinks, or the sink's own); a
// larger one is streamed chunk by chunk to a worker of the sink's own while the writer hashes
// it. The validators' verdicts are asked on the request's thread. The rename does not sync:
// unsyncedFile() names the file until the next init, and whoever ran the transfer makes it
// durable before reporting success.
class FileSink : public Sink {
    Q_DECLARE_TR_FUNCTIONS(Net::FileSink)

public:
    explicit FileSink(QString filename);
    // Drops what is queued for it; an uncommitted file is removed. With a writer of its own it
    // waits for that writer.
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
    QString unsyncedFile() const override;

    const QString &filename() const { return m_filename; }

protected:
    // Hooks for a cache sink: asked first by init() and last by finalize(), after the new file
    // is in place or, for a reply without a new body, with the target as it was.
    virtual Expected<InitOutcome> initCache(QNetworkRequest &request);
    virtual void finalizeCache(const ReplyHead &reply, Completion done);

    bool wroteAnyData() const { return m_wroteAnyData; }
    // Runs `work` on the writer; `answer` gets its result on this thread unless the sink was
    // aborted, started anew or destroyed meanwhile.
    template <typename Work, typename Answer>
    void postToWriter(Work work, Answer answer);
    // `answer` wrapped so that it runs only while this sink waits for it.
    template <typename Answer>
    auto guarded(Answer answer);

private:
    struct Output;

    FileWriter &writer();
    // The queue that writes, commits and removes `output`'s file.
    SerialWorker &queueOf(const Output &output);
    // The body outgrew memory: from here on its chunks go to the disk as they come.
    void startStreaming();
    void streamChunk(const QByteArray &chunk);
    void finalizeWhole(const ReplyHead &reply, const Completion &done);
    void finalizeWholeAtOnce(const ReplyHead &reply, const Completion &done);
    void finalizeStreamed(const ReplyHead &reply, bool newBody, const Completion &done);
    static bool writeOut(Output &output, const QByteArray &data, const QString &target);
    // Whether the chunk's stage of `output` may let the reader go on now.
    static bool stageCaughtUp(Output &output);
    void afterDrain(const std::shared_ptr<Output> &output, const ReplyHead &reply, bool newBody,
                    const Completion &done);
    void commit(const std::shared_ptr<Output> &output, const ReplyHead &reply, const Completion &done);
    void afterCommit(const std::shared_ptr<Output> &output, const Expected<void> &committed,
                     const ReplyHead &reply, const Completion &done);
    // Leaves the current output to its queue to remove, after what is queued for it.
    void discardOutput();
    void holdSavePath();
    void releaseSavePath();

    QString m_filename;
    bool m_wroteAnyData = false;
    bool m_unsynced = false;
    bool m_holdsSavePath = false;
    std::shared_ptr<Output> m_output;
    // The body while it is small enough to be written whole.
    QByteArray m_body;
    // Answers of the writer check both: the writer may outlive the sink, and an abort or a new
    // transfer drops the answers meant for the last one.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    quint64 m_generation = 0;
    std::shared_ptr<FileWriter> m_writer;
    bool m_ownWriter = false;
    // Writes the chunks of a streamed body; made for the first one.
    std::unique_ptr<SerialWorker> m_streamWriter;
};

template <typename Answer>
auto FileSink::guarded(Answer answer)
{
    return [this, alive = std::weak_ptr<const bool>(m_alive), generation = m_generation,
            answer = std::move(answer)](auto &&...result) mutable {
        if (!alive.expired() && generation == m_generation)
            answer(std::forward<decltype(result)>(result)...);
    };
}

template <typename Work, typename Answer>
void FileSink::postToWriter(Work work, Answer answer)
{
    writer().worker().post(std::move(work), guarded(std::move(answer)));
}

} // namespace Net
