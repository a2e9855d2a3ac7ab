#pragma once

#include "core/tasks/Task.h"
#include "net/HeaderProxy.h"
#include "net/sinks/FileSink.h"
#include "net/sinks/FileWriter.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCryptographicHash>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QNetworkAccessManager;

namespace Net {

// Many small files fetched as one task, for a download job of thousands of them (a game's
// assets): each file is its own transfer, but none is a task, a request or a sink, so a file
// costs the job's thread its transfer and little else. The rules are those of a file download:
// each body is checked against its size and checksum and put in place from a temporary file
// beside its target by the job's file writer; redirects are followed as a request follows them;
// the job makes the files durable before it reports success; the batch ends once. A small body is
// kept in memory until its reply has finished; past streamedFrom it goes to its temporary file as
// it comes. A file past its declared size, or past the batch's ceiling when no size was declared,
// fails at once and for good; one that ends short of its declared size fails too.
//
// Run inside a download job (NetJob::addFileBatch), the batch runs at most the job's limit of
// transfers. A run that leaves files failed fails; running it again fetches those of them that
// may succeed on another try (not an HTTP 404, not a body past its size). Lives on the GUI thread.
class DownloadBatch : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<DownloadBatch>;

    struct File {
        QUrl url;
        QString path; // where it goes, inside the folder the caller confined it to
        qint64 size = -1; // declared; negative: unknown
        QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha1;
        QString checksum; // hexadecimal; empty: not checked
    };

    // A file that failed in the last run it took part in.
    struct Failure {
        QString url;
        QString reason;
        int status = 0; // HTTP; 0 without a reply
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool hadReply = false;
        bool final = false; // another try would fail the same way
        QString diskWithoutRoom;
    };

    // The ceiling for a body whose size nobody declared: the batch is for small files.
    static constexpr qint64 undeclaredSizeCap = 64LL * 1024 * 1024;
    // A file of declared size below this is read from the network layer in one piece.
    static constexpr qint64 wholeBodyBuffer = 1024 * 1024;
    // A body past this goes to the disk as it comes: kept whole, thousands of transfers of a
    // job would each hold up to their declared size.
    static constexpr qint64 streamedFrom = wholeBodyBuffer;

    DownloadBatch(const QString &name, QNetworkAccessManager *network, std::shared_ptr<FileWriter> writer);
    ~DownloadBatch() override;

    void add(File file);
    // Transfers at once; 6 unless set.
    void setLimit(int limit) { m_limit = qMax(1, limit); }
    // Consulted for every transfer with the host it goes to.
    void setHeaderProxy(std::shared_ptr<HeaderProxy> proxy) { m_headerProxy = std::move(proxy); }

    int fileCount() const { return int(m_files.size()); }
    // Files in place, those of the run under way included.
    int doneCount() const;
    int transferCount() const { return int(m_transfers.size()); }
    QList<Failure> failures() const;
    // Whether a failed file may succeed when the batch runs again.
    bool hasRetryable() const;
    // The folders of the files put in place and not yet made durable.
    QStringList unsyncedFolders() const { return m_unsyncedFolders.values(); }

    bool isAbortable() const override { return true; }

public slots:
    bool abort() override;

protected slots:
    void executeTask() override;

private:
    enum class State : quint8 { Pending, Running, Writing, Done, Failed };
    struct Entry {
        File file;
        State state = State::Pending;
        Failure failure;
        bool tried = false; // its body went to the writer once
    };
    struct Transfer : std::enable_shared_from_this<Transfer> {
        int entry = -1;
        QPointer<QNetworkReply> reply;
        QUrl url; // the current target; a followed redirect replaces it
        QByteArrayList parts;
        qint64 received = 0;
        int redirects = 0;
        qint64 readAt = 0; // what the network layer holds before it is read; 0: not yet known
        // The body on its way to the disk, once it outgrew memory; with the checks it feeds.
        std::shared_ptr<FileSink::Transfer> stream;
        QList<std::shared_ptr<Validator>> checks;
        // The writer is behind with the stream: nothing is read until it catches up.
        bool waiting = false;
    };

    void startTransfers();
    void send(const std::shared_ptr<Transfer> &transfer);
    // Takes what the reply holds; false when the body ran past its limit and the file failed.
    bool readBody(Transfer &transfer);
    // False, with the transfer stopped, when its temporary file could not be begun.
    bool startStream(Transfer &transfer);
    void streamPart(Transfer &transfer, const QByteArray &part);
    // A write of the stream failed on the writer: the transfer stops with that failure.
    void streamFailed(const FileSink::Transfer *stream);
    // The stream goes with its temporary file, on the writer.
    void dropStream(Transfer &transfer);
    // Ends the transfer's reply and fails its file.
    void stopTransfer(Transfer &transfer, Failure failure);
    void replyFinished(const std::shared_ptr<Transfer> &transfer);
    // Follows the reply's redirect; false when it is none.
    bool followRedirect(const std::shared_ptr<Transfer> &transfer, int status);
    // What the writer made of the bodies of a run, kept until the run takes it in.
    struct Run {
        std::atomic<bool> cancelled{false};
        std::atomic<int> written{0}; // put in place, not yet taken in
        std::mutex mutex; // as the writer's: seen by a thread checker
        std::vector<std::pair<int, FileSink::Written>> outcomes; // by entry; guarded by the mutex
    };

    // A body on its way to the writer.
    struct Body {
        int entry = -1;
        QString path;
        bool ownPlace = false;
        QByteArrayList parts;
        qint64 size = 0;
        QList<std::shared_ptr<Validator>> checks; // used by the writer only
        std::shared_ptr<FileSink::Transfer> stream; // a body begun on the disk; parts is its rest
    };

    void putInPlace(Transfer &transfer);
    void queueBody(Body body);
    void handBodiesOver();
    // Cancels the run's file work and drops its transfers.
    void stopWork();
    void collectOutcomes();
    // Drops the transfer, which may be its last owner.
    void endTransfer(Transfer &transfer);
    void fail(int entry, Failure failure);
    void endInFailure(Transfer &transfer, Failure failure);
    void finishWhenIdle();
    static qint64 limitOf(const File &file);
    static QList<std::shared_ptr<Validator>> checksOf(const File &file);

    QPointer<QNetworkAccessManager> m_network; // not owned
    std::shared_ptr<FileWriter> m_writer;
    std::shared_ptr<HeaderProxy> m_headerProxy;
    std::vector<Entry> m_files;
    std::vector<int> m_pending; // entries of this run not yet sent, last first
    std::vector<std::shared_ptr<Transfer>> m_transfers;
    std::vector<Body> m_bodies; // finished this turn, not yet with the writer
    // Past the writer's bound: no transfer starts until it wakes the batch.
    bool m_waitingForWriter = false;
    // The outcomes of the run are asked for; the batch ends when they are in.
    bool m_collecting = false;
    int m_doneCount = 0;
    int m_limit = 6;
    QSet<QString> m_unsyncedFolders;
    // Work queued on the writer holds the run; a batch that stops cancels it, and that work skips itself.
    std::shared_ptr<Run> m_run = std::make_shared<Run>();
    // Answers from the writer hold a weak reference: they find the batch gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Net
