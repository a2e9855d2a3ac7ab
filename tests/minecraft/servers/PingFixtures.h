#pragma once

#include "minecraft/servers/McProtocol.h"
#include "minecraft/servers/McResolver.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

// The status side of a game server on 127.0.0.1: it records what a client sends and, once the
// handshake and the status request are in, writes the scripted pieces one after another with a
// pause between them, so the client receives them apart.
class StatusServer {
public:
    StatusServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // The frame of a status reply: the packet id, then the JSON text with its length.
    static QByteArray reply(const QByteArray &json, qint32 packetId = 0)
    {
        QByteArray packet;
        McProtocol::appendVarInt(packet, packetId);
        McProtocol::appendVarInt(packet, qint32(json.size()));
        packet.append(json);
        return McProtocol::framed(packet);
    }

    QList<QByteArray> pieces;    // empty: the server stays silent
    bool closeAfterReply = false;
    QByteArray received;         // everything the last client sent
    int connections = 0;
    bool clientGone = false;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            received.clear();
            clientGone = false;
            m_answered = false;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                received.append(socket->readAll());
                if (!m_answered && frameCount(received) >= 2) {
                    m_answered = true;
                    send(socket, 0);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                clientGone = true;
                socket->deleteLater();
            });
        }
    }

    void send(QPointer<QTcpSocket> socket, int piece)
    {
        if (!socket)
            return;
        if (piece >= pieces.size()) {
            if (closeAfterReply && !pieces.isEmpty())
                socket->disconnectFromHost();
            return;
        }
        socket->write(pieces.at(piece));
        socket->flush();
        QTimer::singleShot(30, socket, [this, socket, piece] { send(socket, piece + 1); });
    }

    static int frameCount(QByteArray bytes)
    {
        int frames = 0;
        while (!bytes.isEmpty()) {
            const auto length = McProtocol::readVarInt(bytes);
            if (!length || bytes.size() < *length)
                break;
            bytes.remove(0, *length);
            ++frames;
        }
        return frames;
    }

    QTcpServer m_server;
    bool m_answered = false;
};

// Name lookups answered by script, never by a name server. Unknown names fail.
class FakeLookups {
public:
    struct Srv {
        QString error;
        QList<McResolver::SrvRecord> records;
    };

    QHash<QString, Srv> srv;                   // by the full service name
    QHash<QString, QList<QHostAddress>> hosts; // by host name; an empty list: found, no address
    QStringList srvAsked;
    QStringList hostsAsked;
    // When set, host lookups wait here until the test runs them.
    bool holdHosts = false;
    QList<std::function<void()>> heldHosts;

    McResolver::Lookups lookups()
    {
        McResolver::Lookups result;
        result.lookupSrv = [this](const QString &name, QObject *context, McResolver::Lookups::SrvDone done) {
            srvAsked.append(name);
            const Srv answer = srv.value(name, Srv{});
            QTimer::singleShot(0, context, [answer, done = std::move(done)] { done(answer.error, answer.records); });
        };
        result.lookupHost = [this](const QString &host, QObject *context, McResolver::Lookups::HostDone done) {
            hostsAsked.append(host);
            QHostInfo info;
            info.setHostName(host);
            if (hosts.contains(host))
                info.setAddresses(hosts.value(host));
            else
                info.setError(QHostInfo::HostNotFound);
            QPointer<QObject> guard(context);
            auto answer = [guard, info, done = std::move(done)] {
                if (guard)
                    done(info);
            };
            if (holdHosts)
                heldHosts.append(answer);
            else
                QTimer::singleShot(0, context, answer);
        };
        return result;
    }

    void releaseHosts()
    {
        const auto held = std::exchange(heldHosts, {});
        for (const auto &answer : held)
            answer();
    }
};
