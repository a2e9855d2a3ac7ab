#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class LockedFile;
class QLocalServer;
class QLocalSocket;

// Keeps to one process per data folder. The first process takes the data folder's lock and
// listens on a local socket; a later one finds the lock taken and hands its command to the
// first through that socket, one length-prefixed message at a time, answered by "ack".
//
// The socket lives in a folder of the user's runtime folder that only the user may enter, so
// nobody else can listen in, answer in our place or send us commands. The receiver reads
// without blocking, under one time-out per connection, and refuses an announced length above
// maxMessageSize before it allocates anything.
class LocalPeer : public QObject {
    Q_OBJECT

public:
    static constexpr quint32 maxMessageSize = 1024 * 1024;
    static constexpr int defaultReceiveTimeoutMs = 5000;

    // id names the socket; the lock file is the data folder's and the same for every version,
    // so two programs never share one data folder. Neither locks nor listens yet.
    LocalPeer(QObject *parent, const QString &id, const QString &lockFilePath);
    ~LocalPeer() override;

    // "qz" and the first 12 hexadecimal digits of the SHA-1 of "<data folder>-<version>".
    static QString identifier(const QString &dataPath, const QString &versionText);
    // The full path of the socket for an identifier; empty when no safe folder could be had.
    static QString socketPathFor(const QString &id);
    // The folder of the sockets below base (the runtime folder, or the temporary folder
    // without one): base/<application name>, made when missing, when it is a folder of this
    // user's alone (see PrivateFolder::ensure). Otherwise a fresh private folder in the
    // temporary folder, with a warning; empty when not even that can be made.
    static QString socketFolderIn(const QString &base);

    // True when another process holds the data folder. Otherwise this process takes the lock
    // (kept until the peer goes) and starts listening. False as well, taking nothing, when the
    // lock file could not be opened (see lockFileError()).
    bool isSecondary();
    // Why the data folder's lock file could not be opened; empty when it is open. Without it
    // the peer can neither take the data folder nor tell whether another process holds it.
    QString lockFileError() const { return m_lockFileError; }

    // Sends one message to the process that holds the data folder and waits for its "ack"
    // (at most a few seconds: the sending process has nothing else to do). Fails with the
    // reason when it was not delivered, and when this process is the first one.
    Expected<void> forwardMessage(const QByteArray &message);

    QString id() const { return m_id; }
    QString socketName() const { return m_socketName; }
    bool isListening() const;
    void setReceiveTimeout(int milliseconds) { m_receiveTimeoutMs = milliseconds; }

signals:
    void messageReceived(const QByteArray &message);

private slots:
    void receiveConnection();

private:
    void readMessage(QLocalSocket *socket);

    QString m_id;
    QString m_socketName;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<LockedFile> m_lockFile;
    QString m_lockFileError;
    int m_receiveTimeoutMs = defaultReceiveTimeoutMs;
};
