#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// An HTTP proxy on 127.0.0.1 for tests. "CONNECT host:port" opens a tunnel (an https address
// goes through one); any other request names its whole address and is passed on in origin form
// over a connection of its own, closed after the answer. Only loopback targets are served:
// anything else is refused with 403, so no test reaches out through it. Lives on the test's
// thread; the client's event loop drives it.
class TestHttpProxy : public QObject {
    Q_OBJECT

public:
    explicit TestHttpProxy(QObject *parent = nullptr);
    ~TestHttpProxy() override;

    bool isListening() const;
    quint16 port() const;

    // What it was asked for, in order: "CONNECT 127.0.0.1:443", "GET http://127.0.0.1:80/a".
    QStringList requests() const { return m_requests; }

private:
    void acceptConnections();
    void readHead(QTcpSocket *client);
    // Connects to the target; once there, sends first and joins the two connections.
    void relay(QTcpSocket *client, const QString &host, quint16 port, const QByteArray &first, bool tunnel);
    static void refuse(QTcpSocket *client, const QByteArray &status);

    QTcpServer *m_server = nullptr;           // owned (child)
    QHash<QTcpSocket *, QByteArray> m_heads; // what each new client sent before its head ended
    QStringList m_requests;
};
