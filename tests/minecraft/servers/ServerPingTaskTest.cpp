/*
 * Tests the status ping from its byte format up to the finished task. The first tests cover
 * McProtocol alone: VarInts read and written, and handshakes framed with their length. The others
 * run a ServerPingTask against a StatusServer on this machine, with FakeLookups answering the name
 * lookups and recording which names were asked for. A task looks up the service record, then the
 * host, connects, sends handshake and status request and reads the reply. Whatever happens on that
 * path, it must end exactly once, with a result signal followed by finished.
 */
#include "minecraft/servers/McProtocol.h"
#include "minecraft/servers/ServerPingTask.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/servers/PingFixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

class ServerPingTaskTest : public QObject {
    Q_OBJECT

private slots:
    void readsVarInts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("left"); // bytes left in the buffer
        // A byte below 0x80 ends the number, so 05 gives 5 and the ff after it stays in the
        // buffer.
        QTest::newRow("one byte") << fromHex("05ff") << 5 << QString() << 1;
        // Seven bits a byte, lowest first: 0x7b + (5 << 7) = 123 + 640 = 763.
        QTest::newRow("two bytes") << fromHex("fb05") << 763 << QString() << 0;
        QTest::newRow("largest positive") << fromHex("ffffffff07") << 2147483647 << QString() << 0;
        // Four bytes fill 28 bits, so only the low four bits of the fifth fit into 32. 7f
        // therefore gives the same -1 as 0f in the next row.
        QTest::newRow("five bytes with high bits cut off") << fromHex("ffffffff7f") << -1 << QString() << 0;
        QTest::newRow("minus one") << fromHex("ffffffff0f") << -1 << QString() << 0;
        // A fifth byte that still announces another one is an error. The failed read has used up
        // all five bytes, hence 0 left.
        QTest::newRow("continuation on the fifth byte") << fromHex("8080808080") << 0 << "VarInt is too big" << 0;
        QTest::newRow("ends inside") << fromHex("8080") << 0 << "No more bytes to read" << 0;
        QTest::newRow("empty") << QByteArray() << 0 << "No more bytes to read" << 0;
    }
    // readVarInt takes what it reads off the front of the buffer, so the size left over is checked
    // on success and on failure. The value column means nothing in rows with an error.
    void readsVarInts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, value);
        QFETCH(QString, error);
        QFETCH(int, left);
        const auto result = McProtocol::readVarInt(bytes);
        QCOMPARE(result.has_value(), error.isEmpty());
        if (result)
            QCOMPARE(*result, value);
        else
            QCOMPARE(result.error(), error);
        QCOMPARE(bytes.size(), left);
    }

    void writesVarIntsThatReadBack_data()
    {
        QTest::addColumn<int>("value");
        // Includes both sides of the step from one byte to two (127, 128) and the largest number
        // that fits three bytes, 2097151 = 2^21 - 1. The smallest int is written as a subtraction
        // because 2147483648 is no int literal.
        for (const int value : {0, 1, 127, 128, 255, 25565, 2097151, 2147483647, -1, -2147483647 - 1})
            QTest::addRow("%d", value) << value;
    }
    void writesVarIntsThatReadBack()
    {
        QFETCH(int, value);
        QByteArray bytes;
        McProtocol::appendVarInt(bytes, value);
        // 32 bits at seven a byte need five bytes at most, and negative numbers use all five.
        QVERIFY(bytes.size() <= 5);
        const auto read = McProtocol::readVarInt(bytes);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(*read, value);
        QVERIFY(bytes.isEmpty());
    }

    void buildsHandshakes_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("framed");
        // 0a is the length of what follows, 10 bytes: packet id 00, fb05 (763), text length 03
        // with "a.b", port 25565 as 63dd with the high byte first, and 01 for a status query.
        QTest::newRow("short name") << "a.b" << 25565 << fromHex("0a00fb0503612e6263dd01");
        const QString longName(200, QLatin1Char('x'));
        // Here both lengths need two bytes: c801 is 72 + 128 = 200 for the name, and d001 is 80 +
        // 128 = 208 for the packet, from 1 + 2 + 2 + 200 + 2 + 1.
        QTest::newRow("name over 127 bytes") << longName << 1
                                             << (fromHex("d00100fb05c801") + longName.toUtf8() + fromHex("000101"));
        // The name has four characters but five UTF-8 bytes. A count of characters would give 04
        // instead of 05, and the server would read the port from the wrong place.
        QTest::newRow("non-ASCII name counts bytes") << QStringLiteral("ü.de") << 25565
                                                     << (fromHex("0c00fb0505") + QStringLiteral("ü.de").toUtf8()
                                                         + fromHex("63dd01"));
    }
    void buildsHandshakes()
    {
        QFETCH(QString, domain);
        QFETCH(int, port);
        QFETCH(QByteArray, framed);
        QCOMPARE(McProtocol::framed(McProtocol::handshake(domain, quint16(port))).toHex(), framed.toHex());
    }

    // What a server sends decides the task's end: the player count or the reason.
    void readsReplies_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<int>("players"); // -1: the task fails
        QTest::addColumn<QString>("reason");

        const QByteArray five = StatusServer::reply(R"({"players":{"online":5,"max":20}})");
        QTest::newRow("one piece") << QList<QByteArray>{five} << false << 5 << QString();
        // The first piece is only two bytes long, so the task has to keep what came and go on when
        // more arrives.
        QTest::newRow("split in three")
            << QList<QByteArray>{five.left(2), five.mid(2, 10), five.mid(12)} << false << 5 << QString();
        QTest::newRow("extra bytes after the reply") << QList<QByteArray>{five + "trailing"} << false << 5 << QString();
        // A reply without player data is still an answer: the task succeeds with 0 players.
        QTest::newRow("no players") << QList<QByteArray>{StatusServer::reply(R"({"version":{"name":"1.20"}})")}
                                    << false << 0 << QString();
        QTest::newRow("wrong packet id") << QList<QByteArray>{StatusServer::reply("{}", 1)} << false << -1
                                         << "Packet ID doesn't match expected value (0x00 vs 0x1)";
        QTest::newRow("not JSON") << QList<QByteArray>{StatusServer::reply("hello there")} << false << -1
                                  << "illegal value";
        // These four bytes are a whole packet by their own length of 3, yet the task is expected
        // to go on waiting for more until the time limit or, in the next row, the hang-up ends it.
        QTest::newRow("under 5 bytes, then silence") << QList<QByteArray>{fromHex("03000100")} << false << -1
                                                     << "did not answer within";
        QTest::newRow("under 5 bytes, then hang-up") << QList<QByteArray>{fromHex("03000100")} << true << -1
                                                     << "Socket disconnected";
        // A length like this has to be refused as soon as it is read. Waiting for that many bytes
        // would end in the time limit and give another reason.
        QTest::newRow("huge declared length") << QList<QByteArray>{fromHex("ffffffff07") + "{}"} << false << -1
                                              << "announced a reply of 2147483647 bytes";
        QTest::newRow("negative declared length") << QList<QByteArray>{fromHex("ffffffff0f") + "{}"} << false << -1
                                                  << "announced a reply of -1 bytes";
        // The first zero alone declares the length. Five are sent because with fewer than five
        // bytes the task would still be waiting.
        QTest::newRow("zero length") << QList<QByteArray>{fromHex("0000000000")} << false << -1
                                     << "announced a reply of 0 bytes";
        QTest::newRow("length VarInt too big") << QList<QByteArray>{fromHex("8080808080")} << false << -1
                                               << "VarInt is too big";
        QTest::newRow("silent server") << QList<QByteArray>{} << false << -1 << "did not answer within";

        // The declared lengths decide, not how the network splits the bytes.
        const auto byteByByte = [](const QByteArray &bytes) {
            QList<QByteArray> single;
            for (const char byte : bytes)
                single.append(QByteArray(1, byte));
            return single;
        };
        const QByteArray json = R"({"players":{"online":5,"max":20}})";
        // Builds packet id, text length and text, where the length is the one asked for and not
        // the real one, so that a row can make the two disagree.
        const auto packet = [&json](qint32 textLength) {
            QByteArray bytes;
            McProtocol::appendVarInt(bytes, 0);
            McProtocol::appendVarInt(bytes, textLength);
            return bytes + json;
        };
        // The text is 33 bytes and the packet 1 + 1 + 33 = 35, but the length in front says 32.
        // The text's own length then reaches three bytes past the end of its packet.
        QByteArray shortPacket;
        McProtocol::appendVarInt(shortPacket, qint32(packet(json.size()).size() - 3));
        shortPacket += packet(json.size());
        // The text claims 32 of its 33 bytes, which leaves one byte in the packet that belongs to
        // nothing.
        const QByteArray shortText = McProtocol::framed(packet(json.size() - 1));
        // The text claims 38 bytes where the packet holds 33.
        const QByteArray longText = McProtocol::framed(packet(json.size() + 5));
        const QString mismatch = QStringLiteral("announced a text of");
        // Each case is sent in one go and again in single bytes. Both must end the same way, so
        // the verdict can't depend on how much had arrived when the task first looked.
        for (const bool whole : {true, false}) {
            const char *how = whole ? "whole" : "byte by byte";
            const auto fed = [&](const QByteArray &bytes) { return whole ? QList<QByteArray>{bytes} : byteByByte(bytes); };
            QTest::addRow("intact, %s", how) << fed(five) << false << 5 << QString();
            QTest::addRow("packet length short of its text, %s", how) << fed(shortPacket) << false << -1 << mismatch;
            QTest::addRow("text length short of its text, %s", how) << fed(shortText) << false << -1 << mismatch;
            QTest::addRow("text length past its packet, %s", how) << fed(longText) << false << -1 << mismatch;
        }
    }
    void readsReplies()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, closeAfter);
        QFETCH(int, players);
        QFETCH(QString, reason);
        StatusServer server;
        QVERIFY(server.isListening());
        server.pieces = pieces;
        server.closeAfterReply = closeAfter;
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("play.test"), {loopback});

        ServerPingTask task(QStringLiteral("play.test"), server.port(), dns.lookups());
        // Only the rows about the time limit wait for it; the others must not meet it on a busy
        // machine.
        task.setTimeLimit(reason.contains(QStringLiteral("did not answer")) ? 300ms : 5000ms);
        // Made before start() so that no signal of the task is missed.
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());

        if (players >= 0) {
            QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
            QCOMPARE(task.onlinePlayers(), players);
        } else {
            QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
            QVERIFY2(task.failReason().contains(reason), qPrintable(task.failReason()));
            // A failed task keeps -1, so a failure can't be taken for a server with no players.
            QCOMPARE(task.onlinePlayers(), -1);
        }
        // A late hang-up or more bytes must not end it again.
        QTest::qWait(50);
        // The two events are the result and finished. A second end would add to them.
        QCOMPARE(ends.events.size(), 2);
    }

    void sendsHandshakeThenStatusRequest()
    {
        StatusServer server;
        server.pieces = {StatusServer::reply(R"({"players":{"online":1}})")};
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("a.b"), {loopback});
        ServerPingTask task(QStringLiteral("a.b"), server.port(), dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));

        // The same handshake as in buildsHandshakes, up to the port. The server's port is known
        // only at run time, so it is added here, high byte first. Behind the 01 that closes the
        // handshake comes the status request 0100: length 1, packet id 0.
        QByteArray expected = fromHex("0a00fb0503612e62");
        expected.append(char(server.port() >> 8)).append(char(server.port() & 0xff));
        expected.append(fromHex("01" "0100"));
        QCOMPARE(server.received.toHex(), expected.toHex());
        QCOMPARE(dns.srvAsked, QStringList{QStringLiteral("_minecraft._tcp.a.b")});
    }

    // The service record decides where to connect; the handshake names what the user typed.
    void resolvesThroughServiceRecords_data()
    {
        QTest::addColumn<int>("srv"); // 0: a record, 1: none, 2: the lookup fails
        QTest::newRow("record present") << 0;
        QTest::newRow("no record") << 1;
        QTest::newRow("lookup failing") << 2;
    }
    void resolvesThroughServiceRecords()
    {
        QFETCH(int, srv);
        StatusServer server;
        server.pieces = {StatusServer::reply(R"({"players":{"online":3}})")};
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("play.test"), {loopback});
        dns.hosts.insert(QStringLiteral("backend.test"), {loopback});
        const QString service = QStringLiteral("_minecraft._tcp.play.test");
        quint16 typedPort = server.port();
        if (srv == 0) {
            // The record holds an empty error and one target. The typed port becomes 1, where the
            // status server isn't listening, so the ping can succeed only through the record's
            // port.
            dns.srv.insert(service, {QString(), {{QStringLiteral("backend.test"), server.port()}}});
            typedPort = 1; // the record's port wins
        } else if (srv == 2) {
            // A failed service lookup must not fail the ping. The task goes on with the typed name
            // and port, just as when there is no record.
            dns.srv.insert(service, {QStringLiteral("Server failure"), {}});
        }
        ServerPingTask task(QStringLiteral("play.test"), typedPort, dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        QCOMPARE(task.onlinePlayers(), 3);
        QCOMPARE(dns.srvAsked, QStringList{service});
        // Just one host is looked up: the record's target if there is one, else the typed name.
        QCOMPARE(dns.hostsAsked, QStringList{srv == 0 ? QStringLiteral("backend.test") : QStringLiteral("play.test")});
        QVERIFY(server.received.contains("play.test"));
        QVERIFY(!server.received.contains("backend"));
    }

    // A server typed by its address is reached at once: no name server hears of it.
    void addressesAskNoNameServer()
    {
        StatusServer server;
        server.pieces = {StatusServer::reply(R"({"players":{"online":2}})")};
        FakeLookups dns;
        ServerPingTask task(QStringLiteral("127.0.0.1"), server.port(), dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));
        QCOMPARE(task.onlinePlayers(), 2);
        // FakeLookups notes each name it is asked for, so empty lists prove that neither kind of
        // lookup was started.
        QCOMPARE(dns.srvAsked, QStringList());
        QCOMPARE(dns.hostsAsked, QStringList());
        QVERIFY(server.received.contains("127.0.0.1"));
    }

    void failsWhenTheHostIsNotFound_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("reason");
        QTest::newRow("lookup error") << false << "A record lookup failed";
        QTest::newRow("no address") << true << "No A entries found for domain";
    }
    void failsWhenTheHostIsNotFound()
    {
        QFETCH(bool, known);
        QFETCH(QString, reason);
        FakeLookups dns;
        // A name entered with an empty list is found but has no address. A name not entered at all
        // makes the lookup itself fail, which gives the other reason.
        if (known)
            dns.hosts.insert(QStringLiteral("play.test"), {});
        ServerPingTask task(QStringLiteral("play.test"), 25565, dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        QCOMPARE(task.failReason(), reason);
    }

    void refusedConnectionFails()
    {
        quint16 port = 0;
        {
            // The server lives just long enough to be given a free port. Once it is gone nobody
            // listens there, and the connection is refused.
            StatusServer gone;
            port = gone.port();
        }
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("play.test"), {loopback});
        ServerPingTask task(QStringLiteral("play.test"), port, dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_VERIFY(ends.ended());
        // Only the start is compared, as the rest is the socket's own error text and differs
        // between systems.
        QVERIFY2(task.failReason().startsWith(QStringLiteral("Socket disconnected: ")), qPrintable(task.failReason()));
    }

    void abortEndsOnceAndHangsUp()
    {
        StatusServer server; // silent
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("play.test"), {loopback});
        ServerPingTask task(QStringLiteral("play.test"), server.port(), dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        // Waits until the handshake has arrived, so that the abort meets an open connection and
        // not a lookup.
        QTRY_COMPARE(server.received.size() > 0, true);
        QVERIFY(task.abort());
        // Compared without waiting: abort() has to send both signals before it returns. The
        // hang-up reaches the server through the event loop, so that check does wait.
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
        QTRY_VERIFY(server.clientGone);
        QTest::qWait(50);
        QCOMPARE(ends.events.size(), 2);
    }

    void destroyedWhileRunningEndsAborted()
    {
        StatusServer server; // silent
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("play.test"), {loopback});
        auto task = std::make_unique<ServerPingTask>(QStringLiteral("play.test"), server.port(), dns.lookups());
        QStringList ends;
        connect(task.get(), &Task::aborted, this, [&ends] { ends.append(QStringLiteral("aborted")); });
        connect(task.get(), &Task::finished, this, [&ends] { ends.append(QStringLiteral("finished")); });
        task->start();
        QTRY_COMPARE(server.received.size() > 0, true);
        // Destroying the task must itself report the abort. The connected lambdas note aborted and
        // then finished before reset() returns.
        task.reset();
        QCOMPARE(ends, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
        QTRY_VERIFY(server.clientGone);
    }

    void abortWhileResolvingStopsTheLookup()
    {
        FakeLookups dns;
        // The fake keeps host answers back until releaseHosts(), which holds the task in its
        // lookup for as long as the test wants.
        dns.holdHosts = true;
        dns.hosts.insert(QStringLiteral("play.test"), {loopback});
        ServerPingTask task(QStringLiteral("play.test"), 1, dns.lookups());
        TaskEndRecorder ends(&task);
        task.start();
        QTRY_COMPARE(dns.heldHosts.size(), 1);
        QVERIFY(task.abort());
        // Carries out pending deleteLater() calls now, so that the answer released next arrives
        // when whatever the abort gave up is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dns.releaseHosts();
        QTest::qWait(20);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
    }
};

QTEST_GUILESS_MAIN(ServerPingTaskTest)
#include "ServerPingTaskTest.moc"
