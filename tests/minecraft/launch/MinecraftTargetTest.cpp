#include "minecraft/launch/MinecraftTarget.h"

#include <QtTest>

class MinecraftTargetTest : public QObject {
    Q_OBJECT

private slots:
    void readsServerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "play.example.net" << "play.example.net" << 25565;
        QTest::newRow("host and port") << "play.example.net:25570" << "play.example.net" << 25570;
        QTest::newRow("port that is no number") << "play.example.net:abc" << "play.example.net" << 25565;
        QTest::newRow("highest port") << "host:65535" << "host" << 65535;
        QTest::newRow("port beyond range is refused, not wrapped") << "host:70000" << "host" << 25565;
        QTest::newRow("bracketed IPv6 with port") << "[2001:db8::1]:25570" << "2001:db8::1" << 25570;
        QTest::newRow("bracketed IPv6 with blanks before port") << "[::1] :25570" << "::1" << 25570;
        QTest::newRow("bracketed IPv6 alone") << "[2001:db8::1]" << "2001:db8::1" << 25565;
        QTest::newRow("IPv6 without brackets") << "2001:db8::1" << "2001:db8::1" << 25565;
        QTest::newRow("opening bracket only") << "[2001:db8::1" << "[2001:db8::1" << 25565;
        QTest::newRow("opening bracket, two parts") << "[host:25570" << "[host" << 25570;
    }

    void readsServerText()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        const MinecraftTarget target = MinecraftTarget::fromText(text);
        QCOMPARE(target.address, address);
        QCOMPARE(int(target.port), port);
        QVERIFY(target.world.isEmpty());
    }

    void readsWorldTextAsIs()
    {
        const MinecraftTarget target = MinecraftTarget::fromText(u"My World: 2", true);
        QCOMPARE(target.world, "My World: 2");
        QVERIFY(target.address.isEmpty());
    }
};

QTEST_GUILESS_MAIN(MinecraftTargetTest)
#include "MinecraftTargetTest.moc"
