#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "net/ApiHeaderProxy.h"
#include "net/HeaderProxy.h"
#include "net/SerialWorker.h"
#include "net/sinks/Sink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFlags>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <variant>

class MetaEntry;
class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;

namespace Net {

// One HTTP transfer run as a task: sends the request to an http or https address, streams the
// reply body chunk by chunk into its sink, follows redirects itself (301, 302, 303, 307 and 308,
// at most ten, to http or https, never from https down to http), waits and retries on HTTP 429
// when asked to, and ends with exactly one of succeeded, failed or aborted. Lives and runs on the
// GUI thread. A file it put in place is durable before it reports success, unless a job that
// runs it makes all its files durable at once (setSyncLeftToJob).
class Request : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<Request>;

    enum class Operation : quint8 { Get = 0, Post, Put, Patch, Delete, Head, Options, Connect, Trace };

    enum Option : quint32 {
        NoOptions = 0,
        AcceptLocalFiles = 1, // a failed transfer succeeds when the sink already holds data
        MakeEternal = 2,      // a cached download never expires
        AutoRetry = 4,        // HTTP 429 is retried after a wait
        ApiHeaders = 8,       // mod-platform API key and token headers, chosen by host
    };
    Q_DECLARE_FLAGS(Options, Option)

    using DeviceProducer = std::function<Expected<QIODevice *>()>;
    using MultiPartProducer = std::function<Expected<QHttpMultiPart *>()>;
    using BytesProducer = std::function<Expected<QByteArray>()>;
    // Nothing, bytes, or a producer called when the transfer starts; a producer's error text
    // fails the request before anything is sent.
    using Body = std::variant<std::monostate, QByteArray, DeviceProducer, MultiPartProducer, BytesProducer>;

    struct Spec {
        Operation operation = Operation::Get;
        QUrl url;
        Body body;
        Options options;
        QString name; // empty: "BYTES:" and the URL
    };

    using LogCategory = const QLoggingCategory &(*)();

    explicit Request(Spec spec);
    Request(const QUrl &url, Options options, const QString &name);
    ~Request() override;

    // Through the cache entry's file; a current entry succeeds without any transfer.
    static Ptr makeCachedDownload(const QUrl &url, std::shared_ptr<MetaEntry> entry, Options options = NoOptions);
    static std::pair<Ptr, std::shared_ptr<QByteArray>> makeByteArrayDownload(const QUrl &url,
                                                                             Options options = NoOptions);
    static Ptr makeFileDownload(const QUrl &url, const QString &path, Options options = NoOptions);
    // A file download that also tells the mod platform what the file is for (DownloadMeta; sent
    // only to the Modrinth file host, and only when a reason is given) and carries the platform
    // headers of whichever platform host it goes to.
    static Ptr makeApiFileDownload(const QUrl &url, const QString &path, Options options,
                                   const DownloadMeta &meta);
    static std::pair<Ptr, std::shared_ptr<QByteArray>> makeUpload(const QUrl &url, const QByteArray &body,
                                                                  Options options = NoOptions);

    // A request must have a sink before it starts.
    void setSink(std::unique_ptr<Sink> sink);
    Sink *sink() const { return m_sink.get(); }
    // Consulted in the order attached, for every transfer, with the host it goes to.
    void attachHeaderProxy(std::unique_ptr<HeaderProxy> proxy);
    // Not owned; without one the application's manager is taken at the start.
    void setNetwork(QNetworkAccessManager *network) { m_network = network; }
    void setLogCategory(LogCategory category) { m_logCategory = category; }
    // A job that syncs the files of all its requests once, before it reports success, sets this.
    void setSyncLeftToJob(bool left) { m_syncLeftToJob = left; }
    // The size of the file, when a manifest declares it; 0 or less: unknown. A reply whose body
    // runs past it is stopped and the request fails, so a server cannot fill the disk; one that
    // ends short of it fails too.
    void setExpectedSize(qint64 bytes) { m_expectedSize = bytes; }
    // The ceiling for a body whose size nobody declared, chosen for what the body is; past it
    // the request fails the same way. 0 or less: memoryBodyCap for a body kept in memory,
    // fileBodyCap for one written to a file.
    void setSizeCap(qint64 bytes) { m_sizeCap = bytes; }
    static constexpr qint64 metadataSizeCap = 8 * 1024 * 1024; // index and version files
    // A service's answer of a few fields (sign-in, profile, name check): a few KiB, read where
    // it arrives, so it may not grow past what that costs.
    static constexpr qint64 smallReplyCap = 1024 * 1024;
    static constexpr qint64 memoryBodyCap = 64 * 1024 * 1024;
    static constexpr qint64 fileBodyCap = 8LL * 1024 * 1024 * 1024;
    // What the network layer may read ahead of the sink. Without a bound it reads a large body as
    // fast as the connection allows and keeps it in memory until the sink has caught up, and a
    // server that never stops sending floods this thread before the body's size check can run.
    // Every running transfer may hold this much; the connection's socket buffers in the system
    // keep it busy while the sink takes a part.
    static constexpr qint64 readBufferSize = 64 * 1024;
    // A redirect or an error reply to a download of known size is no part of the file: its note
    // or error page may be longer than a small file, within this room.
    static constexpr qint64 nonFileBodyRoom = 64 * 1024;
    // How long one transfer may take in all, for a reply whose purpose bounds it (an answer of a
    // platform's interface, not a file); past it the request fails. Zero: no bound.
    void setDeadline(std::chrono::seconds deadline) { m_deadline = deadline; }
    // How long one second of the rate-limit waits and of the transfer time-out lasts. Tests
    // shorten it; the rules (a wait above 60 seconds gives up) still count in seconds.
    void setSecondLength(std::chrono::milliseconds length) { m_secondLength = length; }

    // The current operation; a redirect may turn it into a GET until the next start.
    Operation operation() const { return m_bodyDropped ? Operation::Get : m_operation; }
    Options options() const { return m_options; }
    // The current target; a followed redirect replaces it until the next start.
    QUrl url() const { return m_url; }
    // The reply of the transfer under way. A finished transfer's reply is released once the
    // end signals are out (it holds on to buffers, and a job keeps thousands of requests); what
    // it ended with stays readable through the accessors below.
    QNetworkReply *reply() const { return m_reply.data(); }
    // Whether any transfer was sent.
    bool hasReply() const { return m_hadReply; }
    // Of the current or last reply: -1, NoError and an empty text before the first one.
    int httpStatus() const;
    QNetworkReply::NetworkError replyError() const;
    QString replyErrorText() const;
    // Whether the last run stopped its transfer for a reply past its size: the service did
    // answer, and failReason() says how large it was allowed to be.
    bool refusedItsReply() const { return m_refusedReply; }
    // Of the current or last run, which starts anew each time the request is started: the first
    // bytes of replies with HTTP status 400 or higher (for the log; a longer body is cut, with a
    // note saying so), rate-limit retries and redirects.
    QByteArray errorBody() const { return m_errorBody; }
    int retryCount() const { return m_retryCount; }
    int redirectCount() const { return m_redirectCount; }
    // The disk that had no room for the body, when that failed the current or last run.
    QString diskWithoutRoom() const { return m_diskWithoutRoom; }

    bool hasSeveralSteps() const override { return false; }
    bool isAbortable() const override { return true; }
    // The reply has finished and the sink is putting its body in place; the request ends when
    // it has. The transfer holds no connection any more.
    bool isTransferOver() const { return isRunning() && m_finalizing; }

    static QByteArray verb(Operation operation);
    // What every transfer to request.url() sends: the User-Agent, the headers of `proxies` (once
    // a redirect has left the host of `origin`, only of those that choose by host; without the
    // content headers when `dropContent`), the time-out of the setting in seconds of
    // `secondLength`, and no redirect followed by the network layer: redirects are the caller's,
    // with the limit and checks below.
    static void prepareTransfer(QNetworkRequest &request, const QUrl &origin,
                                std::span<const HeaderProxy *const> proxies,
                                std::chrono::milliseconds secondLength = std::chrono::seconds(1),
                                bool dropContent = false);
    // The statuses whose Location is followed, at most maxRedirects times in a row.
    static bool isFollowedRedirect(int status);
    static constexpr int maxRedirects = 10;
    // Empty when a redirect from `from` to `to` may be followed: only to the web, and never from
    // an encrypted address down to an unencrypted one; otherwise why not.
    static QString redirectRefusal(const QUrl &from, const QUrl &to);
    // "<so far> / <total>", a line break, then the speed and the remaining time; the remaining
    // time is "unknown" while the total or the speed is.
    static QString progressDetails(qint64 bytesSoFar, qint64 total, qint64 elapsedMs);

signals:
    // The transfer is over and the request waits for its sink (isTransferOver()).
    void transferEnded();

public slots:
    bool abort() override;

protected slots:
    void executeTask() override;

protected:
    virtual QNetworkReply *getReply(QNetworkRequest &request);

private slots:
    void onProgress(qint64 bytesSoFar, qint64 total);
    void downloadError(QNetworkReply::NetworkError error);
    void sslErrors(const QList<QSslError> &errors);
    void downloadFinished();
    void downloadReadyRead();

private:
    // Where the running transfer stands; the end signals are emitted from it when the reply
    // finishes, so handlers during the transfer only move it.
    enum class Outcome { Running, Succeeded, Failed, Aborted };

    void sendRequest();
    void handleFinishedReply();
    void releaseReply();
    void prepareHeaders(QNetworkRequest &request) const;
    void adoptReply(QNetworkReply *reply);
    void markFailed(const QString &reason = {});
    // Fails the run and stops its transfer; the reply's finish ends the request.
    void stopTransfer(const QString &reason);
    // Aborts the sink and runs `end` once what it dropped is gone from the disk, unless the
    // request was aborted or started again meanwhile.
    void endAfterSink(std::function<void()> end);
    void failAfterSink(const QString &reason);
    void keepErrorBody(const QByteArray &chunk);
    // Counts the chunk against the expected size; false when the body ran past it.
    bool countBodyBytes(qint64 bytes);
    // The declared size, else the ceiling for a body of this kind.
    qint64 bodyLimit() const;
    // A 3xx that was not followed is no answer, except a 304, which the sink judges; true, with
    // the request failed, for those.
    bool refuseUnfollowedRedirect();
    // Logs why a body that ran past the expected size fails the request, and returns it.
    QString oversizeFailure() const;
    // The same for a finished file body shorter than the expected size; empty when it is not.
    QString shortBodyFailure() const;
    void scheduleRetry(qint64 waitSeconds);
    void startDeadline();
    qint64 rateLimitWait() const;
    bool handleRedirect();
    void continueAsGetAfter(int status);
    void finishTransfer();
    void finalized(const Expected<void> &verdict);
    void syncThenSucceed(const QString &file);
    void sinkCaughtUp();
    QString logPrefix() const;

    std::unique_ptr<Sink> m_sink;
    Options m_options;
    LogCategory m_logCategory;
    QElapsedTimer m_transferStart;
    qint64 m_bytesAtStart = 0;
    QPointer<QNetworkAccessManager> m_network; // not owned
    QPointer<QNetworkReply> m_reply; // owned; a child of the manager, so it never outlives it
    bool m_hadReply = false;
    int m_lastStatus = -1;
    QNetworkReply::NetworkError m_lastError = QNetworkReply::NoError;
    QString m_lastErrorText;
    QByteArray m_errorBody;
    bool m_errorBodyCut = false;
    qint64 m_expectedSize = 0;
    qint64 m_sizeCap = 0;
    qint64 m_replyBodyBytes = 0; // of the current reply
    QUrl m_url;
    QUrl m_originUrl; // the address the request was made for, before any redirect
    std::vector<std::unique_ptr<HeaderProxy>> m_headerProxies;
    int m_retryCount = 0;
    std::unique_ptr<QTimer> m_retryTimer; // made for the first rate-limit wait
    // When the details text was last made: the text of a quick transfer is never seen.
    QElapsedTimer m_detailsShown;
    int m_redirectCount = 0;
    // What the request was made with; every start begins from them again.
    const Operation m_operation;
    const Body m_body;

    Outcome m_outcome = Outcome::Running;
    // The sink is behind with the disk: no more is read until it catches up.
    bool m_readPaused = false;
    // The sink is ending the transfer (writing out, renaming) and has not answered yet.
    bool m_finalizing = false;
    bool m_syncLeftToJob = false;
    // The run has ended and waits for the sink to remove what it wrote (endAfterSink).
    bool m_discarding = false;
    quint64 m_runCount = 0;
    // A 303 (or a 301 or 302 after a POST) turned this run into a GET without the body.
    bool m_bodyDropped = false;
    std::unique_ptr<SerialWorker> m_syncWorker; // made when a standalone download must sync
    // Set when the reply's own error text would not say what went wrong.
    QString m_failReasonOverride;
    bool m_refusedReply = false;
    QString m_diskWithoutRoom;
    std::chrono::milliseconds m_secondLength{1000};
    std::chrono::seconds m_deadline{0};
    std::unique_ptr<QTimer> m_deadlineTimer; // made for the first transfer with a deadline
};

} // namespace Net

Q_DECLARE_OPERATORS_FOR_FLAGS(Net::Request::Options)
