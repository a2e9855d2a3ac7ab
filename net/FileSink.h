#pragma once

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

// Writes the body to a file atomically: the chunks go to a temporary file beside the target,
// which replaces the target only when the transfer and every validator succeeded. Any failure
// leaves the target with its previous content. Writing and the rename run on a worker of the
// sink's own, and the validators see the chunks on a second one, so the request's thread never
// waits on the disk and a large body is hashed while it is written; the validators' verdicts are
// asked on the request's thread. The rename does
// not sync: unsyncedFile() names the file until the next init, and whoever ran the transfer
// makes it durable before reporting success.
class FileSink : public Sink {
    Q_DECLARE_TR_FUNCTIONS(Net::FileSink)

public:
    explicit FileSink(QString filename);
    // Drops what is queued and waits for the worker; an uncommitted file is removed.
    ~FileSink() override;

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
    SerialWorker &worker() { return m_worker; }

private:
    struct Output;

    // Whether the chunk's stage of `output` may let the reader go on now.
    static bool stageCaughtUp(Output &output);
    void afterDrain(const std::shared_ptr<Output> &output, const ReplyHead &reply, bool newBody,
                    const Completion &done);
    void afterCommit(const std::shared_ptr<Output> &output, const Expected<void> &committed,
                     const ReplyHead &reply, const Completion &done);
    // Leaves the current output to the worker to remove, after what is queued for it.
    void discardOutput();
    void holdSavePath();
    void releaseSavePath();

    QString m_filename;
    bool m_wroteAnyData = false;
    bool m_unsynced = false;
    bool m_holdsSavePath = false;
    std::shared_ptr<Output> m_output;
    // Declared last: they go first, after waiting for their tasks.
    SerialWorker m_hasher; // feeds the validators
    SerialWorker m_worker; // writes and renames the file
};

} // namespace Net
