/*
 * Tests how a second process on the same data folder hands a message to the first. The peer that
 * gets the lock file listens on a local socket; a peer that finds it held is secondary and
 * forwards. A message travels as a four-byte big-endian length and its bytes, and the receiver
 * answers ack. Both ends run in one process here, so receiving depends on the test thread's event
 * loop turning. The lock, the socket folder and the JSON form of messages are also tested on their
 * own.
 */
#include "app/peer/ApplicationMessage.h"
#include "app/peer/LocalPeer.h"
#include "app/peer/LockedFile.h"
#include "tests/common/TestFiles.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <unistd.h>

namespace {

// Qt reports the rights of the owner and of the current user separately, and a folder this user
// owns shows both sets. An exact comparison therefore needs both here.
const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// The array may start uninitialised because qToBigEndian fills all four bytes; 10 becomes 00 00 00
// 0A.
QByteArray lengthPrefix(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

class LocalPeerTest : public QObject {
    Q_OBJECT

private:
    // A first process's peer, listening, with a short receive time-out.
    std::unique_ptr<LocalPeer> listeningPeer(const QTemporaryDir &dir)
    {
        // A random id keeps simultaneous runs off each other's socket. The prefix and 12 hex
        // digits make 14 characters, the same length that identifier gives.
        auto peer = std::make_unique<LocalPeer>(nullptr, QStringLiteral("qz") + QUuid::createUuid().toString(QUuid::Id128).left(12),
                                                dir.filePath("data.lock"));
        peer->setReceiveTimeout(300);
        if (peer->isSecondary() || !peer->isListening())
            return {};
        return peer;
    }

private slots:
    // Both objects live in one process, so the lock must exclude by open file, not by process.
    // second.lock() must return false instead of waiting, since the holder is on the same thread
    // and could never release it.
    void lockedFileExcludesASecondOpenOfTheSameFile()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        LockedFile first(dir.filePath("lock"));
        LockedFile second(dir.filePath("lock"));
        QVERIFY(first.open(QIODevice::ReadWrite));
        QVERIFY(second.open(QIODevice::ReadWrite));

        QVERIFY(first.lock());
        QVERIFY(first.lock()); // holding it already
        QVERIFY(!second.lock());
        QVERIFY(first.unlock());
        QVERIFY(second.lock());
        QCOMPARE(second.lockMode(), LockedFile::LockMode::Write);
    }

    // Truncate would empty the file on opening, before a lock could be taken, so open must refuse
    // it. Each warning is announced just before the call that prints it.
    void lockedFileRefusesTruncationAndUnopenedLocks()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        LockedFile file(dir.filePath("lock"));
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::lock(): file is not opened");
        QVERIFY(!file.lock());
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::open(): Truncate mode not allowed.");
        QVERIFY(!file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    }

    // Two processes find each other only if the same folder and version give the same id. Another
    // version gets its own id, so it does not reach a peer of this one.
    void identifierDependsOnFolderAndVersion()
    {
        const QString id = LocalPeer::identifier("/data", "1.0.0");
        QVERIFY(id.startsWith("qz"));
        QCOMPARE(id.size(), 14);
        QCOMPARE(LocalPeer::identifier("/data", "1.0.0"), id);
        QVERIFY(LocalPeer::identifier("/data", "1.0.1") != id);
        QVERIFY(LocalPeer::identifier("/other", "1.0.0") != id);
    }

    void socketFolderIsTheUsersAlone()
    {
        const QFileInfo folder(QFileInfo(LocalPeer::socketPathFor("qzabc")).path());
        QVERIFY(folder.isDir());
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    // What may stand where the socket folder goes; only a folder of this user's alone serves.
    void socketFolderIsPrivate_data()
    {
        QTest::addColumn<QString>("occupant"); // "", "own loose folder", "link", "file", "other user's folder"
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing: made") << "" << true;
        QTest::newRow("own folder others may enter: closed") << "own loose folder" << true;
        QTest::newRow("link to a private folder") << "link" << false;
        QTest::newRow("file") << "file" << false;
        QTest::newRow("another user's folder") << "other user's folder" << false;
    }

    // When kept is false, a substitute folder must come back with a warning. It has to pass the
    // same checks on type, owner and rights as the usual folder.
    void socketFolderIsPrivate()
    {
        QFETCH(QString, occupant);
        QFETCH(bool, kept);
        if (occupant == "other user's folder" && ::geteuid() != 0)
            QSKIP("only a privileged user can give a folder to another user");
        QTemporaryDir base;
        QVERIFY2(base.isValid(), qPrintable(base.errorString()));
        const QString shared = base.filePath("VeltraneClient");
        // Read, write and execute for owner, user, group and others. It serves as the loosest mode
        // and as the mask below, where ownerOnly amounts to 0x7700.
        const auto everyone = QFileDevice::Permissions(0x7777);
        if (occupant == "own loose folder") {
            QVERIFY(QDir().mkdir(shared));
            QVERIFY(QFile::setPermissions(shared, everyone));
        } else if (occupant == "link") {
            // The target is made private so that it would pass the checks itself; only the link
            // can be the reason for refusal.
            QVERIFY(QDir().mkdir(base.filePath("elsewhere")));
            QVERIFY(QFile::setPermissions(base.filePath("elsewhere"), ownerOnly));
            QVERIFY(QFile::link(base.filePath("elsewhere"), shared));
        } else if (occupant == "file") {
            QVERIFY(TestFiles::write(shared, "x"));
        } else if (occupant == "other user's folder") {
            QVERIFY(QDir().mkdir(shared));
            QVERIFY(QFile::setPermissions(shared, everyone));
            QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        }

        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The socket folder .* cannot be used \\(.+\\); .* is used instead\\.$"));
        const QString folder = LocalPeer::socketFolderIn(base.path());
        QVERIFY(!folder.isEmpty());
        const QFileInfo info(folder);
        QCOMPARE(folder == shared, kept);
        // isDir follows links, so a link to a folder would pass it; links are ruled out
        // separately.
        QVERIFY(!info.isSymLink());
        QVERIFY(info.isDir());
        QCOMPARE(info.ownerId(), uint(::geteuid()));
        QCOMPARE(info.permissions() & everyone, ownerOnly);
        if (!kept) {
            QVERIFY(QDir(folder).removeRecursively());
            QCOMPARE(QFileInfo(shared).isSymLink(), occupant == "link"); // what stood there is left alone
        }
    }

    // A read-only data folder, or a folder in the lock file's place, leaves the lock unopened:
    // the peer then claims neither role and says why.
    void unopenableLockFileIsReported()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // A directory cannot be opened for writing even by a privileged user, so this works under
        // any account.
        QVERIFY(QDir().mkdir(dir.filePath("data.lock")));
        LocalPeer peer(nullptr, QStringLiteral("qz") + QUuid::createUuid().toString(QUuid::Id128).left(12),
                       dir.filePath("data.lock"));
        QVERIFY(!peer.lockFileError().isEmpty());
        QVERIFY(!peer.isSecondary());
        QVERIFY(!peer.isListening());
        QVERIFY(!peer.forwardMessage("x"));
    }

    // A null command marks a row that must fail, while "" is empty but not null and marks one that
    // parses. A command of 7 is thus read as empty, not rejected. The binary row gives its size
    // because the literal holds zero bytes and would otherwise end after five.
    void messageJson_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("command"); // null: must fail
        QTest::addColumn<QString>("error");
        QTest::newRow("launch") << QByteArray(R"({"args":{"id":"a","server":"h:1"},"command":"launch"})")
                                << "launch" << QString();
        QTest::newRow("non-string values") << QByteArray(R"({"args":{"id":5},"command":7})") << "" << QString();
        QTest::newRow("not json") << QByteArray("{nope") << QString()
                                  << "ApplicationMessage: Error parsing JSON at: ";
        QTest::newRow("array") << QByteArray("[]") << QString() << "ApplicationMessage is not an object";
        QTest::newRow("binary json") << QByteArray("qbjs\x01\x00\x00\x00", 8) << QString()
                                     << "ApplicationMessage: Invalid JSON. Binary JSON unsupported";
    }

    // Errors are matched by their beginning, since further detail may follow. A message that reads
    // must survive being written and read again.
    void messageJson()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, command);
        QFETCH(QString, error);
        ApplicationMessage message;
        const auto read = message.fromJson(bytes);
        QCOMPARE(read.has_value(), !command.isNull());
        if (!read) {
            QVERIFY2(read.error().startsWith(error), qPrintable(read.error()));
            return;
        }
        QCOMPARE(message.command, command);
        ApplicationMessage again;
        QVERIFY(again.fromJson(message.toJson()));
        QCOMPARE(again.command, message.command);
        QCOMPARE(again.args, message.args);
    }

    // QJsonObject keeps its keys sorted, so args comes before command whatever order the fields
    // are set in.
    void messageJsonIsCompactWithSortedKeys()
    {
        const ApplicationMessage message{"import", {{"url", "https://example.org/pack.zip"}}};
        QCOMPARE(message.toJson(), QByteArray("{\"args\":{\"url\":\"https://example.org/pack.zip\"},\"command\":\"import\"}"));
    }

    void secondPeerDeliversToTheFirst()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        auto first = listeningPeer(dir);
        QVERIFY(first);
        QSignalSpy received(first.get(), &LocalPeer::messageReceived);

        LocalPeer second(nullptr, first->id(), dir.filePath("data.lock"));
        QVERIFY(second.isSecondary());
        // The sender waits in place; the receiver needs its event loop meanwhile.
        QByteArray answer;
        // The sending peer is made inside the thread because a QObject belongs to the thread that
        // creates it. The shared answer is read only after the thread has finished.
        QThread *sender = QThread::create([&] {
            LocalPeer peer(nullptr, first->id(), dir.filePath("data.lock"));
            const auto sent = peer.forwardMessage("hello");
            answer = sent ? QByteArray("ok") : sent.error().toUtf8();
        });
        sender->start();
        // The event loop turns while this polls, which lets first read and answer. A blocking
        // wait() here would stop the receiver and leave the sender without a reply.
        QTRY_VERIFY(sender->isFinished());
        delete sender;
        QCOMPARE(answer, QByteArray("ok"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("hello"));
    }

    // The peer holding the lock is the receiver itself, so forwarding must fail instead of
    // delivering to itself.
    void firstPeerDoesNotForward()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        auto first = listeningPeer(dir);
        QVERIFY(first);
        QVERIFY(!first->forwardMessage("x"));
    }

    // Each row breaks the protocol: lengthPrefix(10) + "abc" promises ten bytes and gives three,
    // and the last row exceeds the limit by one. Two zero bytes need an explicit size, or the
    // array would be empty.
    void badSenders_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closeAfterSending");
        QTest::newRow("silent") << QByteArray() << false;
        QTest::newRow("half a length") << QByteArray("\0\0", 2) << false;
        QTest::newRow("short message, then silence") << lengthPrefix(10) + "abc" << false;
        QTest::newRow("short message, then closed") << lengthPrefix(10) + "abc" << true;
        QTest::newRow("oversized length") << lengthPrefix(0xFFFFFFFFu) << false;
        QTest::newRow("just over the limit") << lengthPrefix(LocalPeer::maxMessageSize + 1) << false;
    }

    // Nothing is delivered and nothing acknowledged; the connection ends, and the peer still
    // serves the next sender.
    void badSenders()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closeAfterSending);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        auto first = listeningPeer(dir);
        QVERIFY(first);
        QSignalSpy received(first.get(), &LocalPeer::messageReceived);

        QLocalSocket client;
        client.connectToServer(first->socketName());
        // The listening socket queues connections, so this can succeed before the peer accepts.
        // The peer's own work happens in the waits below, which run the event loop.
        QVERIFY(client.waitForConnected(1000));
        QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
        client.write(sent);
        client.flush();
        // If the client does not hang up, the peer must end the connection itself, and 2000 ms
        // leaves ample room for its receive time-out of 300.
        if (closeAfterSending)
            client.disconnectFromServer();
        else
            QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 2000);
        QCOMPARE(client.readAll(), QByteArray());
        QTest::qWait(50);
        QCOMPARE(received.size(), 0);

        QLocalSocket good;
        good.connectToServer(first->socketName());
        QVERIFY(good.waitForConnected(1000));
        good.write(lengthPrefix(2) + "ok");
        QTRY_COMPARE(received.size(), 1);
        // The message can be delivered before the reply reaches this socket, so the three bytes of
        // ack are awaited separately.
        QTRY_VERIFY(good.bytesAvailable() >= 3);
        QCOMPARE(good.readAll(), QByteArray("ack"));
    }

    void messageInPiecesArrivesWhole()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        auto first = listeningPeer(dir);
        QVERIFY(first);
        QSignalSpy received(first.get(), &LocalPeer::messageReceived);
        QLocalSocket client;
        client.connectToServer(first->socketName());
        QVERIFY(client.waitForConnected(1000));
        const QByteArray wire = lengthPrefix(6) + "abcdef";
        // Four bytes of length and six of text make ten writes. The event loop runs after each
        // one, so even the length arrives split. At 5 ms apiece this takes about 50 ms, well under
        // the receive time-out.
        for (char byte : wire) {
            client.write(&byte, 1);
            client.flush();
            QTest::qWait(5);
        }
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("abcdef"));
    }
};

QTEST_GUILESS_MAIN(LocalPeerTest)
#include "LocalPeerTest.moc"
