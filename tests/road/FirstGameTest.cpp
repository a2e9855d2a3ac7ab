#include "java/JavaCommon.h"
#include "tests/common/TestFiles.h"
#include "tests/java/download/RuntimeFixtures.h"
#include "tests/minecraft/launch/LaunchFixture.h"
#include "tests/road/RoadRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The built program itself under an X server of its own, steered through its windows by the
// road driver built into it for the tests, playing the test game from the loopback server.
class FirstGameTest : public QObject {
    Q_OBJECT

private:
    static constexpr const char *instanceName = "First World";

    // Made aside and moved in whole, so the program's folder watch never sees half an instance.
    static bool addInstance(const QString &data)
    {
        const QString staging = data + "/instances/.staging";
        const QJsonObject game{{"uid", "net.minecraft"}, {"version", "1.20.1"}, {"important", true}};
        const QJsonObject pack{{"formatVersion", 1}, {"components", QJsonArray{game}}};
        return TestFiles::write(staging + "/instance.cfg",
                                QByteArray("InstanceType=OneSix\nname=") + instanceName + '\n') &&
               TestFiles::write(staging + "/zlr-pack.json", QJsonDocument(pack).toJson()) &&
               QDir().rename(staging, data + "/instances/first");
    }

private slots:
    void road_data()
    {
        QTest::addColumn<QString>("scriptName");
        // A new user has neither an account nor an instance: the script adds both, through the
        // windows; the other rows start with one of each.
        QTest::addColumn<bool>("newUser");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QVariantMap>("environment");
        // Empty grid, the instance appearing, Launch, the console with the game's lines, the
        // game's end and the play time; the second time with the dark theme and fonts half as
        // big again, everything else at its size.
        const QVariantMap played{{"TEST_GAME_SLEEP_MS", 1500}};
        QTest::newRow("first game") << "first-game" << true << QVariantMap() << played;
        QVariantMap bigFont = played;
        bigFont.insert("QT_FONT_DPI", 144);
        bigFont.insert("QT_ENABLE_HIGHDPI_SCALING", 0);
        QTest::newRow("first game, dark theme, big font")
            << "first-game" << true << QVariantMap{{"ApplicationTheme", "dark"}} << bigFont;
        // Each failure is told in the window, and the instance can be launched again.
        QTest::newRow("no java") << "no-java" << false << QVariantMap{{"JavaPath", "/nonexistent/bin/java"}}
                                 << QVariantMap{{"ROAD_JAVA_PATH", LaunchFixture::javaProgram()}};
        QTest::newRow("missing library offline")
            << "missing-library" << false << QVariantMap{{"EditInstanceOnDoubleClick", true}} << QVariantMap();
        QTest::newRow("game crash") << "game-crash" << false << QVariantMap() << QVariantMap{{"TEST_GAME_EXIT", 3}};
        // A 1366x768 laptop at 150 %: the window fits its screen, its controls in reach.
        QTest::newRow("small scaled screen")
            << "small-screen" << false << QVariantMap()
            << QVariantMap{{"ROAD_SCREEN", "1366x768"}, {"QT_SCALE_FACTOR", "1.5"}};
    }

    // The script passes, the program ends by itself with 0, and nothing it started is left.
    void road()
    {
        QFETCH(QString, scriptName);
        QFETCH(bool, newUser);
        QFETCH(QVariantMap, settings);
        QFETCH(QVariantMap, environment);
        LaunchFixture fixture;
        QVERIFY2(fixture.error().isEmpty(), qPrintable(fixture.error()));
        // The Java downloader the user may look into lists one runtime for this machine.
        QJsonObject runtime =
            RuntimeFixtures::runtimeEntry("jre-road-17", JavaCommon::javaRuntimePlatformName(), "archive",
                                          fixture.serverUrl("/java/jre-road-17.zip"), "aa", 17);
        runtime.insert("version", QJsonObject{{"major", 17}, {"minor", 0}, {"security", 9}});
        fixture.serveJavaRuntimes("java17", {runtime});
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString data = dir.filePath("data");
        QVERIFY(RoadRun::prepareDataFolder(fixture, data, settings, !newUser));
        if (!newUser)
            QVERIFY(addInstance(data));

        // Only this run's pictures: a changed road must not leave older ones beside them.
        const QString shots = RoadRun::shotsFolder(QStringLiteral(ROAD_SHOTS_DIR), QTest::currentDataTag());
        QVERIFY(QDir(shots).removeRecursively());
        const RoadOutcome outcome =
            RoadRun::drive(data, QFINDTESTDATA("data/" + scriptName + ".road"), shots, environment);
        const QList<qint64> left = RoadRun::leftOver(data);
        QVERIFY2(outcome.passed(), qPrintable(outcome.describe()));
        QVERIFY2(left.isEmpty(), "processes were left running");
    }
};

QTEST_GUILESS_MAIN(FirstGameTest)
#include "FirstGameTest.moc"
