#pragma once

#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

// What tells one version of a file from another without reading it.
struct SkinFileStamp {
    qint64 size = -1; // -1: there is no file
    qint64 modified = 0; // milliseconds since the epoch

    static SkinFileStamp of(const QString &path);
    static SkinFileStamp of(const QFileInfo &file);
    bool operator==(const SkinFileStamp &other) const = default;
};

// One skin file's texture, read for the ticket decode() gave.
struct SkinDecodeResult {
    quint64 ticket = 0;
    QString path;
    // The file as it was read.
    SkinFileStamp stamp;
    // The file did not change while it was read; otherwise the texture may be of neither version.
    bool stable = false;
    // Null when the file is gone, no image, or larger than a skin can be.
    QImage texture;
};

// Reads skin textures on a thread of its own, in the order they were asked for, a few files at a
// time; each batch comes back through decoded() on the owner's thread. Destroyed, it drops what
// is still queued and waits for the file being read, so nothing outlives it.
class SkinDecoder : public QObject {
    Q_OBJECT

public:
    explicit SkinDecoder(QObject *parent = nullptr);
    ~SkinDecoder() override;

    // Queues the file; its result carries the ticket returned here.
    quint64 decode(const QString &path);
    // A batch is out or queued; its results have not come back yet.
    bool isBusy() const { return m_batchOut || !m_queued.isEmpty(); }

signals:
    void decoded(const QList<SkinDecodeResult> &results);

private:
    struct Request {
        quint64 ticket;
        QString path;
    };
    static void read(QPromise<QList<SkinDecodeResult>> &promise, const QList<Request> &requests);
    void startNext();
    void takeBatch();

    quint64 m_lastTicket = 0;
    QList<Request> m_queued;
    // Until takeBatch() has its results: a finished future's results still wait for it.
    bool m_batchOut = false;
    QThreadPool m_pool;
    QFuture<QList<SkinDecodeResult>> m_running;
    QFutureWatcher<QList<SkinDecodeResult>> m_watcher;
};
