#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

// What the server received: one whole request.
struct TestHttpRequest {
    QByteArray method;
    QString path;   // without the query
    QString target; // as sent: path and query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// One scripted answer. Build it with the static makers and chain the modifiers:
//   TestHttpReply::ok("data").header("ETag", "\"v1\"").chunked()
struct TestHttpReply {
    int status = 200;
    QByteArray reason; // empty: the usual phrase for the status
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool isChunked = false;
    qint64 announcedLength = -1; // Content-Length sent; -1: the body's size
    qint64 bodyCut = -1;         // after this many body bytes the connection closes (or stalls)
    bool stalls = false;         // the answer is held until releaseStalled(), or forever
    bool isEndless = false;      // the body is sent again and again, as chunks, until the client goes
    int trickleMs = 0;           // with isEndless: one chunk each this many milliseconds, not as read
    QByteArray rawHead;          // when set, sent verbatim in place of status line and headers

    static TestHttpReply ok(const QByteArray &body = {});
    static TestHttpReply withStatus(int status, const QByteArray &body = {});
    static TestHttpReply redirect(const QByteArray &location, int status = 302);
    // 429 with the given Retry-After value; an empty value sends no Retry-After header.
    static TestHttpReply rateLimited(const QByteArray &retryAfter = {});
    // Sent verbatim, nothing added: a malformed head, say.
    static TestHttpReply raw(const QByteArray &rawHead, const QByteArray &body = {});

    TestHttpReply header(const QByteArray &name, const QByteArray &value) const;
    // Transfer-Encoding: chunked, the body sent in several chunks.
    TestHttpReply chunked() const;
    // Announces this Content-Length whatever the body is.
    TestHttpReply lengthClaim(qint64 length) const;
    // The connection is closed after this many bytes of the body.
    TestHttpReply cutAfter(qint64 bytes) const;
    // Nothing is sent until releaseStalled(); with cutAfter(), the head and that many bytes go
    // first and then the connection stays silent.
    TestHttpReply stalled() const;
    // A body that never ends: the body (not empty) is sent as a chunk over and over while the
    // client reads, however much it has already taken.
    TestHttpReply endless() const;
    // A body that never ends and never falls silent either: the body (not empty) is sent as one
    // chunk every intervalMs, as by a server that answers a few bytes at a time.
    TestHttpReply trickled(int intervalMs) const;
};

// Replies travel in QtTest data tables.
Q_DECLARE_METATYPE(TestHttpReply)

// A scriptable HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS. Every path answers with
// its scripted replies in turn, the last one repeating; an unscripted path answers 404.
// Everything it received is recorded. Lives on the test's thread; the client's event loop
// (QSignalSpy::wait, QTRY_*) drives it.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Scheme { Http, Https };
    using Handler = std::function<TestHttpReply(const TestHttpRequest &)>;

    explicit TestHttpServer(Scheme scheme = Scheme::Http, QObject *parent = nullptr);
    ~TestHttpServer() override;

    bool isListening() const;
    QString errorString() const;
    quint16 port() const;
    // "http://127.0.0.1:<port><path>" (https for a TLS server); path starts with "/".
    QUrl url(const QString &path) const;

    void on(const QString &path, const TestHttpReply &reply);
    void on(const QString &path, const QList<TestHttpReply> &replies);
    void on(const QString &path, Handler handler);
    // Answers every path that has no script of its own (in place of 404): a route table.
    void otherwise(Handler handler) { m_fallback = std::move(handler); }
    // path, path/1, ..., path/<hops-1> each redirect to the next; the last one to target.
    void redirectChain(const QString &path, int hops, const QString &target);

    QList<TestHttpRequest> requests() const { return m_requests; }
    QList<TestHttpRequest> requests(const QString &path) const;
    int hits(const QString &path) const;

    // Sends every held answer of stalled() replies (minus the stall).
    void releaseStalled();
    // Hangs up on every client: a body cut and stalled ends short of its length there, when the
    // test chooses, as when a server goes away mid-transfer.
    void hangUp();

    // A TLS server names HTTP/2 first among the protocols it offers, as CDNs do; it still speaks
    // HTTP/1.1 only, so a client that takes the offer fails.
    void offerHttp2();

    // Makes this process trust the TLS server's certificate (the default SSL configuration).
    static void trustCertificate();

private:
    struct Script {
        QList<TestHttpReply> replies;
        Handler handler;
        int served = 0;
    };
    struct Held {
        QTcpSocket *socket;
        TestHttpRequest request;
        TestHttpReply reply;
    };

    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    TestHttpReply answerFor(const TestHttpRequest &request);
    void send(QTcpSocket *socket, const TestHttpRequest &request, const TestHttpReply &reply);
    void sendForever(QTcpSocket *socket, const QByteArray &body);
    void sendSlowly(QTcpSocket *socket, const QByteArray &body, int intervalMs);
    void sendAsRead(QTcpSocket *socket, const QByteArray &answer, bool closeAfter);

    Scheme m_scheme;
    QTcpServer *m_server = nullptr; // owned (child)
    QHash<QString, Script> m_scripts;
    QHash<QTcpSocket *, QByteArray> m_buffers; // unparsed input per open connection
    QList<TestHttpRequest> m_requests;
    QList<Held> m_held;
    QSet<QTcpSocket *> m_streaming; // a large answer still going out: the next waits for it
    Handler m_fallback;
};
