/*
 * Accepts loopback connections, gathers each client's bytes until the blank line that ends the
 * request head, and refuses or forwards that one request. acceptConnections ties a socket to
 * readHead, which checks the target and picks refuse or relay. From relay on the two sockets feed
 * each other through signals and nothing more is parsed.
 */
#include "tests/common/TestHttpProxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

TestHttpProxy::TestHttpProxy(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpProxy::acceptConnections);
    // Port 0 lets the system choose a free port, which port() then reports; a failed listen shows
    // through isListening().
    m_server->listen(QHostAddress::LocalHost, 0);
}

TestHttpProxy::~TestHttpProxy() = default;

bool TestHttpProxy::isListening() const
{
    return m_server->isListening();
}

quint16 TestHttpProxy::port() const
{
    return m_server->serverPort();
}

void TestHttpProxy::acceptConnections()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readHead(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            m_heads.remove(client);
            client->deleteLater();
        });
    }
}

void TestHttpProxy::readHead(QTcpSocket *client)
{
    // The head may arrive in several parts, so the bytes add up here from call to call.
    QByteArray &received = m_heads[client];
    received += client->readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // From here on the bytes belong to the relay.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // take() removes the entry that received refers to, so received must not be used past this
    // line.
    const QByteArray all = m_heads.take(client);
    // Whatever came right behind the head: the start of a body, or early bytes for a tunnel.
    const QByteArray rest = all.mid(headEnd + 4);
    QList<QByteArray> lines = all.left(headEnd).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3) {
        refuse(client, "400 Bad Request");
        return;
    }
    const QByteArray &method = requestLine.at(0);
    const QByteArray &target = requestLine.at(1);
    m_requests << QString::fromLatin1(method + ' ' + target);

    const bool tunnel = method == "CONNECT";
    const QUrl url(tunnel ? QStringLiteral("//") + QString::fromLatin1(target) : QString::fromLatin1(target));
    // Only literal addresses pass: a name such as localhost does not parse as a QHostAddress and
    // gets 403.
    if (!QHostAddress(url.host()).isLoopback() || (tunnel && url.port() <= 0)) {
        refuse(client, "403 Forbidden");
        return;
    }
    if (tunnel) {
        relay(client, url.host(), quint16(url.port()), rest, true);
        return;
    }
    // The request as the server expects it: its path alone, and one answer per connection.
    QByteArray forwarded = method + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' ' +
                           requestLine.at(2) + "\r\n";
    for (const QByteArray &header : std::as_const(lines)) {
        const QByteArray name = header.left(header.indexOf(':')).trimmed().toLower();
        if (name != "connection" && name != "proxy-connection" && name != "keep-alive")
            forwarded += header + "\r\n";
    }
    forwarded += "Connection: close\r\n\r\n" + rest;
    relay(client, url.host(), quint16(url.port(80)), forwarded, false);
}

void TestHttpProxy::relay(QTcpSocket *client, const QString &host, quint16 port, const QByteArray &first,
                          bool tunnel)
{
    auto *upstream = new QTcpSocket(client);
    const auto reached = std::make_shared<bool>(false);
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, first, tunnel, reached] {
        *reached = true;
        if (tunnel)
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        // Bytes that came while connecting had no readyRead handler and still wait in the client
        // socket, so they follow first here, in order.
        upstream->write(first + client->readAll());
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    });
    // A target that cannot be reached is the proxy's answer; one that hangs up ends the client's too.
    connect(upstream, &QTcpSocket::errorOccurred, client, [client, reached] {
        // Once connected, an error status could land in the middle of relayed bytes, so none is
        // sent.
        if (!*reached)
            refuse(client, "502 Bad Gateway");
    });
    connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
        client->write(upstream->readAll());
        client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(host, port);
}

void TestHttpProxy::refuse(QTcpSocket *client, const QByteArray &status)
{
    client->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}
