#include "app/peer/LocalPeer.h"

#include "app/peer/LockedFile.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "platform/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr int connectAttempts = 2;
constexpr int connectTimeoutMs = 1000;
constexpr int retryPauseMs = 250;
constexpr int writeTimeoutMs = 2000;
constexpr int replyTimeoutMs = 2000;
const QByteArray ackReply = QByteArrayLiteral("ack");

// The folder of our sockets, chosen once per process: a fallback folder is a fresh one, and
// every socket of the process must lie in the same.
QString socketFolder()
{
    static const QString folder = [] {
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty())
            runtime = QDir::tempPath();
        return LocalPeer::socketFolderIn(runtime);
    }();
    return folder;
}

// What one incoming connection has delivered so far.
struct Incoming {
    qint64 expected = -1; // the announced length, -1 until the four length bytes are in
    QByteArray buffer;
    bool done = false;
};

} // namespace

LocalPeer::LocalPeer(QObject *parent, const QString &id, const QString &lockFilePath)
    : QObject(parent), m_id(id), m_socketName(socketPathFor(id)), m_server(std::make_unique<QLocalServer>()),
      m_lockFile(std::make_unique<LockedFile>(lockFilePath))
{
    if (!m_lockFile->open(QIODevice::ReadWrite))
        m_lockFileError = m_lockFile->errorString();
}

LocalPeer::~LocalPeer() = default;

QString LocalPeer::identifier(const QString &dataPath, const QString &versionText)
{
    const QByteArray digest =
        QCryptographicHash::hash((dataPath + QLatin1Char('-') + versionText).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("qz") + QString::fromLatin1(digest.toHex().left(12));
}

QString LocalPeer::socketFolderIn(const QString &base)
{
    const QString shared = FS::joinPaths(base, BuildInfo::current().applicationName);
    QString reason;
    if (PrivateFolder::ensure(shared, &reason))
        return shared;

    // Another user may have made the folder to listen in our place: a private folder of our own
    // keeps the commands safe, at the price that a second process cannot find this one.
    QTemporaryDir own(FS::joinPaths(QDir::tempPath(), BuildInfo::current().applicationName + QStringLiteral("-XXXXXX")));
    own.setAutoRemove(false);
    if (!own.isValid() || !PrivateFolder::ensure(own.path())) {
        qWarning().noquote() << QStringLiteral("The socket folder %1 cannot be used (%2), nor can a private one be made: "
                                               "this process neither serves nor reaches another one.")
                                    .arg(shared, reason);
        return {};
    }
    qWarning().noquote() << QStringLiteral("The socket folder %1 cannot be used (%2); %3 is used instead.")
                                .arg(shared, reason, own.path());
    return own.path();
}

QString LocalPeer::socketPathFor(const QString &id)
{
    const QString folder = socketFolder();
    // Without a folder there is no socket: an empty name is refused by both ends.
    return folder.isEmpty() ? QString() : FS::joinPaths(folder, id);
}

bool LocalPeer::isListening() const
{
    return m_server->isListening();
}

bool LocalPeer::isSecondary()
{
    // Without the lock file nothing can be told: the caller reports lockFileError().
    if (!m_lockFile->isOpen() || m_lockFile->lockMode() != LockedFile::LockMode::None)
        return false;
    if (!m_lockFile->lock())
        return true;

    // Holding the lock, this process is the only one that may serve the socket: a socket file
    // still there was left by an owner that crashed.
    QLocalServer::removeServer(m_socketName);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s",
                 qPrintable(m_server->errorString()));
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &LocalPeer::receiveConnection);
    return false;
}

Expected<void> LocalPeer::forwardMessage(const QByteArray &message)
{
    if (!isSecondary())
        return Unexpected(QStringLiteral("no other process serves this data folder"));

    // The sending process runs no event loop yet and has nothing else to do: it waits in place.
    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < connectAttempts && !connected; ++attempt) {
        if (attempt > 0)
            QThread::msleep(retryPauseMs);
        socket.connectToServer(m_socketName, QIODevice::ReadWrite);
        connected = socket.waitForConnected(connectTimeoutMs);
    }
    if (!connected)
        return Unexpected(QStringLiteral("cannot connect to %1: %2").arg(m_socketName, socket.errorString()));

    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian(quint32(message.size()), length.data());
    socket.write(length);
    socket.write(message);
    if (!socket.waitForBytesWritten(writeTimeoutMs))
        return Unexpected(QStringLiteral("the message could not be sent: %1").arg(socket.errorString()));

    QByteArray reply;
    while (reply.size() < ackReply.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(replyTimeoutMs))
            return Unexpected(QStringLiteral("no acknowledgement arrived: %1").arg(socket.errorString()));
        reply += socket.read(ackReply.size() - reply.size());
    }
    if (reply != ackReply)
        return Unexpected(QStringLiteral("the other process answered %1").arg(QString::fromLatin1(reply.toHex())));
    return {};
}

void LocalPeer::receiveConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        readMessage(socket);
}

void LocalPeer::readMessage(QLocalSocket *socket)
{
    auto incoming = std::make_shared<Incoming>();
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);

    // Ends the connection once, without an answer, with the reason in the log.
    auto fail = [socket, incoming](const QString &reason) {
        if (incoming->done)
            return;
        incoming->done = true;
        qWarning("QtLocalPeer: Message reception failed %s", qPrintable(reason));
        socket->abort();
        socket->deleteLater();
    };

    // Takes what has arrived; answers and delivers once the whole message is in.
    auto readAvailable = [this, socket, incoming, timer, fail] {
        if (incoming->done)
            return;
        if (incoming->expected < 0) {
            if (socket->bytesAvailable() < 4)
                return;
            const QByteArray length = socket->read(4);
            const quint32 announced = qFromBigEndian<quint32>(length.constData());
            if (announced > maxMessageSize) {
                fail(QStringLiteral("(announced length %1 is above the limit of %2 bytes)")
                         .arg(announced)
                         .arg(maxMessageSize));
                return;
            }
            incoming->expected = announced;
            incoming->buffer.reserve(qsizetype(announced));
        }
        incoming->buffer += socket->read(incoming->expected - incoming->buffer.size());
        if (incoming->buffer.size() < incoming->expected)
            return;

        incoming->done = true;
        timer->stop();
        socket->write(ackReply);
        socket->flush();
        socket->disconnectFromServer();
        emit messageReceived(incoming->buffer);
    };

    connect(timer, &QTimer::timeout, socket, [fail, this] {
        fail(QStringLiteral("(no whole message within %1 ms)").arg(m_receiveTimeoutMs));
    });
    connect(socket, &QLocalSocket::readyRead, this, readAvailable);
    connect(socket, &QLocalSocket::disconnected, socket, [socket, incoming, readAvailable, fail] {
        // What arrived just before the sender closed still counts.
        readAvailable();
        if (incoming->done)
            socket->deleteLater();
        else
            fail(QStringLiteral("(the sender closed the connection before the whole message arrived)"));
    });

    timer->start(m_receiveTimeoutMs);
    // Bytes may have arrived before the connections above were made.
    QTimer::singleShot(0, socket, readAvailable);
}
