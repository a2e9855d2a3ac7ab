/*
 * Serves scripted HTTP/1.1 answers on a loopback port, plain or over TLS, driven by the event loop
 * of the thread it lives on. readFrom gathers a connection's bytes in m_buffers, takeRequest cuts
 * whole requests off the front, answerFor picks the reply by path, and send writes it at once, in
 * pieces or without end. m_held and m_streaming mark connections whose answer is still open; their
 * later requests stay buffered until releaseStalled or sendAsRead calls readFrom again. Scripts
 * should be in place before the client asks, since an unknown path goes to the fallback or gets
 * 404.
 */
#include "tests/common/TestHttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Answers larger than this go out in pieces as the client reads them, at most this much queued.
constexpr qint64 streamedAbove = 256 * 1024;
constexpr qint64 streamedPiece = 64 * 1024;

QString fixturePath(const char *name)
{
    return QStringLiteral(TESTCOMMON_DATA_DIR "/") + QLatin1String(name);
}

QByteArray readFixture(const char *name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("TestHttpServer: cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Codes not listed still get a phrase; a reply's own reason takes precedence in head().
    default: return "Status";
    }
}

bool hasBody(const TestHttpRequest &request, int status)
{
    // These answers end with their head, so body bytes sent after it would be taken for the start
    // of the connection's next answer.
    return request.method != "HEAD" && status != 204 && status != 304 && status >= 200;
}

// A chunked request body, decoded; nullopt while it is incomplete. `end` receives the offset
// just past it.
std::optional<QByteArray> decodeChunked(const QByteArray &buffer, qsizetype from, qsizetype &end)
{
    // For "5\r\nhello\r\n0\r\n\r\n" read from 0, the size line ends at 1 and the data starts at 3;
    // pos moves to 3 + 5 + 2 = 10, the zero chunk's line ends at 11, and the blank line at 13 puts
    // end at 15.
    QByteArray body;
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The size is hexadecimal, and whatever follows a semicolon is a chunk extension, which is
        // dropped.
        const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return std::nullopt;
            end = trailerEnd + 2;
            return body;
        }
        // The extra 2 is the line end that closes the chunk; waiting for it keeps pos within the
        // buffer.
        if (buffer.size() < pos + size + 2)
            return std::nullopt;
        body += buffer.mid(pos, size);
        pos += size + 2;
    }
}

// Takes one whole request off the front of the buffer; nullopt while it is incomplete.
std::optional<TestHttpRequest> takeRequest(QByteArray &buffer)
{
    // The buffer stays untouched until the request is whole, so an incomplete one is parsed again
    // from its start when more bytes come.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // takes off.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    TestHttpRequest request;
    // value() yields an empty text for a missing part, so a short request line does not index past
    // the list.
    request.method = requestLine.value(0);
    request.target = QString::fromLatin1(requestLine.value(1));
    // Scripts are looked up by this path, while target keeps the query: "/a?x=1" gives "/a".
    request.path = request.target.section(QLatin1Char('?'), 0, 0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headEnd + 4;
    qsizetype end = bodyStart;
    if (request.header("Transfer-Encoding").toLower() == "chunked") {
        const auto body = decodeChunked(buffer, bodyStart, end);
        if (!body)
            return std::nullopt;
        request.body = *body;
    } else {
        // Without a Content-Length this is 0 and the request ends with its head.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < bodyStart + length)
            return std::nullopt;
        request.body = buffer.mid(bodyStart, length);
        end = bodyStart + length;
    }
    // Only this request goes; one sent right behind it stays at the front for the next call.
    buffer.remove(0, end);
    return request;
}

QByteArray chunkedBody(const QByteArray &body)
{
    // Several chunks of uneven size, so a reader sees real chunk boundaries.
    QByteArray out;
    qsizetype pos = 0;
    // Sizes run 7, 22, 67, 202 and so on, the last chunk taking what remains: 50 bytes go out as
    // 7, 22 and 21.
    qsizetype size = 7;
    while (pos < body.size()) {
        const QByteArray chunk = body.mid(pos, size);
        out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        pos += chunk.size();
        size = size * 3 + 1;
    }
    return out + "0\r\n\r\n";
}

QByteArray head(const TestHttpRequest &request, const TestHttpReply &reply, bool closeAfter)
{
    // A raw head goes out byte for byte, so it must bring its own blank line; status, headers and
    // lengths of the reply are ignored.
    if (!reply.rawHead.isEmpty())
        return reply.rawHead;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                     + (reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // Chunked coding and a length exclude each other. An answer to HEAD announces a length though
    // no body follows, and announcedLength wins over the real size, so a reply can claim 100 bytes
    // and carry 10.
    if (reply.isChunked)
        out += "Transfer-Encoding: chunked\r\n";
    else if (hasBody(request, reply.status) || request.method == "HEAD")
        out += "Content-Length: "
               + QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) + "\r\n";
    if (closeAfter)
        out += "Connection: close\r\n";
    return out + "\r\n";
}

} // namespace

QByteArray TestHttpRequest::header(const QByteArray &name) const
{
    // Names match in any case, and the first of several equal ones wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one not sent, which header() cannot.
bool TestHttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TestHttpReply TestHttpReply::ok(const QByteArray &body)
{
    return withStatus(200, body);
}

TestHttpReply TestHttpReply::withStatus(int status, const QByteArray &body)
{
    TestHttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

TestHttpReply TestHttpReply::redirect(const QByteArray &location, int status)
{
    return withStatus(status).header("Location", location);
}

TestHttpReply TestHttpReply::rateLimited(const QByteArray &retryAfter)
{
    const TestHttpReply reply = withStatus(429, "slow down");
    return retryAfter.isEmpty() ? reply : reply.header("Retry-After", retryAfter);
}

TestHttpReply TestHttpReply::raw(const QByteArray &rawHead, const QByteArray &body)
{
    TestHttpReply reply;
    reply.rawHead = rawHead;
    reply.body = body;
    return reply;
}

// Like the other modifiers this changes a copy, so calls chain and a shared base reply stays as it
// was. Adding the same name twice sends two header lines.
TestHttpReply TestHttpReply::header(const QByteArray &name, const QByteArray &value) const
{
    TestHttpReply copy = *this;
    copy.headers.append({name, value});
    return copy;
}

TestHttpReply TestHttpReply::chunked() const
{
    TestHttpReply copy = *this;
    copy.isChunked = true;
    return copy;
}

// Changes what head() announces and leaves the body alone; a negative length announces the real
// size.
TestHttpReply TestHttpReply::lengthClaim(qint64 length) const
{
    TestHttpReply copy = *this;
    copy.announcedLength = length;
    return copy;
}

// Zero ends the answer right after its head, and a negative value means no cut. Unless the reply
// also stalls, send() hangs up after the cut.
TestHttpReply TestHttpReply::cutAfter(qint64 bytes) const
{
    TestHttpReply copy = *this;
    copy.bodyCut = bytes;
    return copy;
}

// On its own this holds back the whole answer until releaseStalled(). Combined with cutAfter(),
// the head and the cut body go out and the connection then falls silent but stays open.
TestHttpReply TestHttpReply::stalled() const
{
    TestHttpReply copy = *this;
    copy.stalls = true;
    return copy;
}

// A body without end has no length to announce, hence the chunked coding. The reply's body becomes
// the chunk that is repeated, so it must not be empty.
TestHttpReply TestHttpReply::endless() const
{
    TestHttpReply copy = chunked();
    copy.isEndless = true;
    return copy;
}

// An interval of 0 or less makes send() repeat the chunk as fast as the client reads.
TestHttpReply TestHttpReply::trickled(int intervalMs) const
{
    TestHttpReply copy = endless();
    copy.trickleMs = intervalMs;
    return copy;
}

TestHttpServer::TestHttpServer(Scheme scheme, QObject *parent) : QObject(parent), m_scheme(scheme)
{
    if (scheme == Scheme::Https) {
        auto *server = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(readFixture("loopback.crt")));
        config.setPrivateKey(QSslKey(readFixture("loopback.key"), QSsl::Rsa));
        // The server asks the client for no certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    // This signal comes once a connection is in the pending queue, for TLS after the handshake;
    // newConnection can come earlier, when there is no socket to fetch yet.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::acceptConnections);
    m_server->listen(QHostAddress::LocalHost, 0);
}

// The child sockets are deleted in the QObject base destructor, when m_buffers and m_streaming no
// longer exist; with the connections cut here, no handler can reach them.
TestHttpServer::~TestHttpServer()
{
    // Sockets are children of the server object; they go with it, unanswered.
    for (auto it = m_buffers.cbegin(); it != m_buffers.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

bool TestHttpServer::isListening() const
{
    return m_server->isListening();
}

QString TestHttpServer::errorString() const
{
    return m_server->errorString();
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl TestHttpServer::url(const QString &path) const
{
    const QString scheme = m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(path));
}

void TestHttpServer::on(const QString &path, const TestHttpReply &reply)
{
    on(path, QList<TestHttpReply>{reply});
}

void TestHttpServer::on(const QString &path, const QList<TestHttpReply> &replies)
{
    // Replaces an earlier script for the path and starts its count of served replies again at 0.
    m_scripts.insert(path, Script{replies, {}, 0});
}

void TestHttpServer::on(const QString &path, Handler handler)
{
    m_scripts.insert(path, Script{{}, std::move(handler), 0});
}

void TestHttpServer::redirectChain(const QString &path, int hops, const QString &target)
{
    // Three hops from "/r" to "/end" register /r to /r/1, /r/1 to /r/2 and /r/2 to /end. Zero hops
    // register nothing.
    for (int i = 0; i < hops; ++i) {
        const QString from = i == 0 ? path : QStringLiteral("%1/%2").arg(path).arg(i);
        const QString to = i + 1 == hops ? target : QStringLiteral("%1/%2").arg(path).arg(i + 1);
        on(from, TestHttpReply::redirect(to.toUtf8()));
    }
}

QList<TestHttpRequest> TestHttpServer::requests(const QString &path) const
{
    QList<TestHttpRequest> matching;
    for (const auto &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

int TestHttpServer::hits(const QString &path) const
{
    return int(requests(path).size());
}

void TestHttpServer::releaseStalled()
{
    // Emptied before the loop, since readFrom() below returns early for a socket still listed in
    // m_held. A following request that stalls lands in the fresh list and waits for the next
    // release.
    const QList<Held> held = std::exchange(m_held, {});
    for (const auto &[socket, request, reply] : held) {
        if (!m_buffers.contains(socket))
            continue; // the client gave up meanwhile
        TestHttpReply released = reply;
        released.stalls = false;
        send(socket, request, released);
        // Requests that came during the hold are still buffered, and no new readyRead may come to
        // wake them.
        readFrom(socket);
    }
}

void TestHttpServer::hangUp()
{
    // A copy of the keys, because disconnecting can run the disconnected handler at once, and that
    // removes entries from m_buffers.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->disconnectFromHost();
}

void TestHttpServer::offerHttp2()
{
    // The cast gives null for a plain http server, so this call is only for https ones, and it
    // must come before the client connects: handshakes already made keep their protocol.
    auto *server = qobject_cast<QSslServer *>(m_server);
    Q_ASSERT(server);
    QSslConfiguration config = server->sslConfiguration();
    config.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QByteArrayLiteral("http/1.1")});
    server->setSslConfiguration(config);
}

void TestHttpServer::trustCertificate()
{
    // The default configuration belongs to the whole process, so this must run before the client
    // sets up its connections. The certificate is added to the authorities already there.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(QSslCertificate::fromData(readFixture("loopback.crt")));
    QSslConfiguration::setDefaultConfiguration(config);
}

void TestHttpServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The entry also marks the connection as alive: releaseStalled() and readFrom() skip a
        // socket that has none.
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_streaming.remove(socket);
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        readFrom(socket);
    }
}

void TestHttpServer::readFrom(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    // Reading goes on while an answer is open, so that later requests are at hand when it ends.
    it->append(socket->readAll());
    // One answer at a time per connection: a held answer blocks the ones after it.
    if (m_streaming.contains(socket))
        return;
    for (const auto &held : std::as_const(m_held)) {
        if (held.socket == socket)
            return;
    }
    while (auto request = takeRequest(*it)) {
        m_requests.append(*request);
        const TestHttpReply reply = answerFor(*request);
        // With a cut the reply is sent now and falls silent afterwards; without one nothing goes
        // out yet.
        if (reply.stalls && reply.bodyCut < 0) {
            m_held.append({socket, *request, reply});
            return;
        }
        send(socket, *request, reply);
        // After a stalled, cut or endless answer the connection carries no further one, and a
        // streamed answer calls readFrom() itself when it is through.
        if (reply.stalls || reply.bodyCut >= 0 || reply.isEndless || m_streaming.contains(socket)
            || socket->state() != QAbstractSocket::ConnectedState)
            return;
        // send() can run handlers that change m_buffers, so the old iterator may no longer be
        // valid.
        it = m_buffers.find(socket);
        if (it == m_buffers.end())
            return;
    }
}

TestHttpReply TestHttpServer::answerFor(const TestHttpRequest &request)
{
    auto it = m_scripts.find(request.path);
    if (it == m_scripts.end())
        return m_fallback ? m_fallback(request) : TestHttpReply::withStatus(404, "no such path");
    if (it->handler)
        return it->handler(request);
    // With three replies the requests get index 0, 1, 2 and then 2 again, so the last one repeats.
    // An empty list gives -1, for which value() returns a default reply.
    const int index = int(qMin<qsizetype>(it->served, it->replies.size() - 1));
    ++it->served;
    return it->replies.value(index);
}

void TestHttpServer::send(QTcpSocket *socket, const TestHttpRequest &request, const TestHttpReply &reply)
{
    // An endless reply to HEAD, or with a status that has no body, falls through and sends its
    // head alone.
    if (reply.isEndless && hasBody(request, reply.status)) {
        socket->write(head(request, reply, false));
        if (reply.trickleMs > 0)
            sendSlowly(socket, reply.body, reply.trickleMs);
        else
            sendForever(socket, reply.body);
        return;
    }
    const bool closeAfter = request.header("Connection").toLower() == "close" || reply.bodyCut >= 0;
    QByteArray body;
    // The status inside a raw head is unknown here, so its body is sent whatever the request was.
    if (hasBody(request, reply.status) || !reply.rawHead.isEmpty())
        body = reply.isChunked ? chunkedBody(reply.body) : reply.body;
    // The cut counts bytes as sent, chunk framing included: 5 bytes of a chunked "abcdefghij" are
    // "7\r\nab".
    if (reply.bodyCut >= 0)
        body.truncate(reply.bodyCut);
    const QByteArray answer = head(request, reply, closeAfter) + body;
    // A stalled answer is kept out of streaming, which would close the connection or take the next
    // request at its end.
    if (answer.size() > streamedAbove && !reply.stalls) {
        sendAsRead(socket, answer, closeAfter);
        return;
    }
    socket->write(answer);
    if (reply.stalls)
        return; // silent from here on
    // Qt sends what is still queued before it closes the connection.
    if (closeAfter)
        socket->disconnectFromHost();
}

// A large answer goes out as fast as the client reads it, as a real server's does. Written at
// once, all of it is encrypted and copied on this thread, which the client under test shares,
// before the client sees its first bytes: seconds for some megabytes on a busy machine, even
// when the client stops after the first few (a download past its declared size) and asks again.
void TestHttpServer::sendAsRead(QTcpSocket *socket, const QByteArray &answer, bool closeAfter)
{
    // Set before the first write, so that a readFrom() in the meantime only buffers.
    m_streaming.insert(socket);
    // The connection below stores a copy of topUp, so the offset and the handle are shared between
    // that copy and the direct call.
    auto sent = std::make_shared<qsizetype>(0);
    auto topUpConnection = std::make_shared<QMetaObject::Connection>();
    const auto topUp = [this, socket, answer, closeAfter, sent, topUpConnection] {
        while (*sent < answer.size() && socket->state() == QAbstractSocket::ConnectedState
               && socket->bytesToWrite() < streamedAbove) {
            const qsizetype piece = qMin<qsizetype>(streamedPiece, answer.size() - *sent);
            socket->write(answer.constData() + *sent, piece);
            *sent += piece;
        }
        // More remains and the queue is full; the next bytesWritten carries on from here.
        if (*sent < answer.size() && socket->state() == QAbstractSocket::ConnectedState)
            return;
        // Without this, bytesWritten from later answers on the same connection would run the
        // ending steps again.
        disconnect(*topUpConnection);
        m_streaming.remove(socket);
        if (closeAfter)
            socket->disconnectFromHost();
        else
            readFrom(socket); // a request that came meanwhile
    };
    *topUpConnection = connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    // bytesWritten comes only after something was written, so the first round needs a direct call.
    topUp();
}

// The timer goes with the connection.
void TestHttpServer::sendSlowly(QTcpSocket *socket, const QByteArray &body, int intervalMs)
{
    Q_ASSERT(!body.isEmpty()); // an empty chunk would end the body
    const QByteArray chunk = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
    // The first chunk goes out at once and the timer spaces the ones after it.
    socket->write(chunk);
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, chunk] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(chunk);
    });
    timer->start(intervalMs);
}

// Tops up what waits to be sent whenever some of it went out, so the body keeps coming exactly as
// fast as the client reads it.
void TestHttpServer::sendForever(QTcpSocket *socket, const QByteArray &body)
{
    Q_ASSERT(!body.isEmpty()); // an empty chunk would end the body
    const QByteArray chunk = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
    const auto topUp = [socket, chunk] {
        constexpr qint64 queued = 256 * 1024;
        // Chunks are queued whole, so the framing stays intact; the last one may take the queue
        // past the limit by less than its own size.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < queued)
            socket->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}
