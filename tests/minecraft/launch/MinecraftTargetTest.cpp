/*
 * Checks how MinecraftTarget::fromText() splits a text into address and port or, with true as
 * second argument, keeps it whole as a world name. Each table row gives a text, the expected parts
 * and whether falling back to port 25565 must be accompanied by a warning.
 */
#include "minecraft/launch/MinecraftTarget.h"

#include <QTest>
#include <QRegularExpression>

class MinecraftTargetTest : public QObject {
    Q_OBJECT

private slots:
    void readsServerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("warns"); // the user learns the port given is not the one used
        QTest::newRow("host") << "play.example.net" << "play.example.net" << 25565 << false;
        QTest::newRow("host and port") << "play.example.net:25570" << "play.example.net" << 25570 << false;
        QTest::newRow("port that is no number") << "play.example.net:abc" << "play.example.net" << 25565 << true;
        QTest::newRow("empty port") << "host:" << "host" << 25565 << true;
        QTest::newRow("highest port") << "host:65535" << "host" << 65535 << false;
        // Cut to 16 bits, 70000 would become 4464, a valid but wrong port.
        QTest::newRow("port beyond range is refused, not wrapped") << "host:70000" << "host" << 25565 << true;
        QTest::newRow("bracketed IPv6 with port") << "[2001:db8::1]:25570" << "2001:db8::1" << 25570 << false;
        QTest::newRow("bracketed IPv6 with blanks before port") << "[::1] :25570" << "::1" << 25570 << false;
        QTest::newRow("bracketed IPv6 with bad port") << "[::1]:99999" << "::1" << 25565 << true;
        QTest::newRow("bracketed IPv6 alone") << "[2001:db8::1]" << "2001:db8::1" << 25565 << false;
        // With several colons and no brackets the whole text is the address, so the final "1" is
        // not taken for a port.
        QTest::newRow("IPv6 without brackets") << "2001:db8::1" << "2001:db8::1" << 25565 << false;
        QTest::newRow("opening bracket only") << "[2001:db8::1" << "[2001:db8::1" << 25565 << false;
        // A single colon still separates host and port, and the stray bracket stays in the
        // address.
        QTest::newRow("opening bracket, two parts") << "[host:25570" << "[host" << 25570 << false;
    }

    void readsServerText()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(bool, warns);
        // An announced message that never comes fails the test as well. The warning quotes what
        // follows the last colon: "99999" for "[::1]:99999", nothing for "host:".
        if (warns)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("port \"%1\" of the join target %2 .*port 25565")
                                                        .arg(QRegularExpression::escape(text.section(u':', -1)),
                                                             QRegularExpression::escape(address))));
        // Matches any warning with text, so rows that expect none fail on one. The message
        // announced above is exempt.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const MinecraftTarget target = MinecraftTarget::fromText(text);
        QCOMPARE(target.address, address);
        QCOMPARE(int(target.port), port);
        QVERIFY(target.world.isEmpty());
    }

    void readsWorldTextAsIs()
    {
        // Read as a server, this text would be split at its colon.
        const MinecraftTarget target = MinecraftTarget::fromText(u"My World: 2", true);
        QCOMPARE(target.world, "My World: 2");
        QVERIFY(target.address.isEmpty());
    }
};

QTEST_GUILESS_MAIN(MinecraftTargetTest)
#include "MinecraftTargetTest.moc"
