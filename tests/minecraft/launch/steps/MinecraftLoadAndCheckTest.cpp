/*
 * Runs the component check as a launch step and looks at how it ends and what it changes in the
 * instance. Each test writes its files through a ProfileFixture, opens the instance, starts a
 * MinecraftLoadAndCheck and waits until a TaskEndRecorder has seen the end. The pack list has to
 * be written before the instance is opened, and the recorder attached before start(), so that an
 * end reached within start() is recorded too. The outcome is then read from the recorded events,
 * the fail reason, the pack profile and the instance settings.
 */
#include "minecraft/launch/steps/checks/MinecraftLoadAndCheck.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QTest>
#include <QJsonObject>

// The component check before a launch, against the loopback metadata service.
class MinecraftLoadAndCheckTest : public QObject {
    Q_OBJECT

private slots:
    void reloadsAndResolvesTheComponents_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("useLatest");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("javaReleased");
        QTest::newRow("offline") << false << false << "1.20.1" << false;
        QTest::newRow("online") << true << false << "1.20.1" << false;
        // Both flags together move the pack from 1.20.1 to 1.20.2, and with the version change the
        // Java choice is released. Each flag alone leaves both as they were, as the other rows
        // show.
        QTest::newRow("online, newest release") << true << true << "1.20.2" << true;
        QTest::newRow("offline leaves the version alone") << false << true << "1.20.1" << false;
    }

    void reloadsAndResolvesTheComponents()
    {
        QFETCH(bool, online);
        QFETCH(bool, useLatest);
        QFETCH(QString, version);
        QFETCH(bool, javaReleased);
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        env.serveStandardTree();
        QVERIFY(env.writePack({ProfileFixture::component("net.minecraft", "1.20.1", true)}));
        auto instance = env.openInstance();
        // The metadata is fetched once, as by an earlier online launch, so offline checks find it.
        QVERIFY(instance->packProfile()->reloadComponents(Meta::NetworkMode::Online));
        // The reload is not complete when reloadComponents returns, so the test waits here;
        // otherwise the check could start while the first resolution is still running.
        QString reason;
        QVERIFY2(ProfileFixture::waitForResolution(*instance->packProfile(), &reason), qPrintable(reason));
        SettingsObject &settings = *instance->settingsObject();
        settings.setValue("UseLatestMinecraftVersion", useLatest);
        // Registered first with false as its default, so that setValue has a setting to write to
        // whether or not the fixture made one.
        env.global().findOrRegister("AutomaticJavaSwitch", false);
        env.global().setValue("AutomaticJavaSwitch", true);
        settings.setValue("AutomaticJava", true);
        // A fixed Java path gives the check something to release: with javaReleased the override
        // must be off afterwards, without it the override and the path must both survive.
        settings.setValue("OverrideJavaLocation", true);
        settings.setValue("JavaPath", "/opt/java/bin/java");

        auto check = makeShared<MinecraftLoadAndCheck>(
            instance.get(), online ? Meta::NetworkMode::Online : Meta::NetworkMode::Offline);
        TaskEndRecorder end(check.get());
        check->start();
        // The macro keeps the event loop turning while it polls, which a check that finishes
        // asynchronously needs in order to end at all.
        QTRY_VERIFY_WITH_TIMEOUT(end.ended(), 10000);
        QVERIFY2(check->wasSuccessful(), qPrintable(check->failReason()));
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(instance->packProfile()->versionOfComponent("net.minecraft"), version);
        QCOMPARE(settings.value("OverrideJavaLocation").toBool(), !javaReleased);
        // Released, the path falls back to the global one.
        QCOMPARE(settings.value("JavaPath").toString() == "/opt/java/bin/java", !javaReleased);
    }

    void failsWithTheReasonOfTheCheck_data()
    {
        QTest::addColumn<QByteArray>("pack"); // null: a component the metadata does not know
        QTest::addColumn<QString>("reason");  // empty: any reason
        QTest::newRow("unreadable list") << QByteArray("not json") << "Couldn't parse file: zlr-pack.json";
        // QByteArray() is null, not merely empty, and the test uses isNull() to choose between
        // writing a component list and writing raw bytes.
        QTest::newRow("unknown component") << QByteArray() << QString();
    }

    void failsWithTheReasonOfTheCheck()
    {
        QFETCH(QByteArray, pack);
        QFETCH(QString, reason);
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        env.serveStandardTree();
        if (pack.isNull())
            QVERIFY(env.writePack({ProfileFixture::component("org.example.unknown", "1.0")}));
        else
            QVERIFY(env.writeFile("zlr-pack.json", pack));
        // Opened only after the list is on disk, so that even the unreadable list is met by an
        // instance that already exists and the failure comes from the check.
        auto instance = env.openInstance();

        auto check = makeShared<MinecraftLoadAndCheck>(instance.get(), Meta::NetworkMode::Offline);
        TaskEndRecorder end(check.get());
        check->start();
        QTRY_VERIFY_WITH_TIMEOUT(end.ended(), 10000);
        QCOMPARE(end.events, TaskEndRecorder::endedWith("failed"));
        // Needed beside the next check, because contains() with an empty string is true for a
        // missing reason as well.
        QVERIFY(!check->failReason().isEmpty());
        QVERIFY2(check->failReason().contains(reason), qPrintable(check->failReason()));
    }

    void componentErrorsStopTheLaunch_data()
    {
        QTest::addColumn<QByteArray>("libraries"); // the library keys of the component's own file
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QString>("reason"); // empty: the check succeeds
        // The whole message is compared, not a part of it: a heading with the instance name, then
        // a line with the component's name, its uid and the problem. The name a:b has two parts
        // where a library name needs at least three, as in g:a:1.
        const QString broken = QStringLiteral("The components of inst have errors:\nBroken mod (org.example.broken): "
                                              "Library a:b name is broken and cannot be processed.");
        QTest::newRow("library name broken") << QByteArray(R"("libraries":[{"name":"a:b"}])") << false << broken;
        QTest::newRow("library name broken, component disabled")
            << QByteArray(R"("libraries":[{"name":"a:b"}])") << true << QString();
        // Both library names here are well formed, so the component raises no error and the check
        // has to succeed with an empty reason.
        QTest::newRow("warning only") << QByteArray(R"("+libraries":[{"name":"p:q:1"}],"libraries":[{"name":"g:a:1"}])")
                                      << false << QString();
    }

    // A component that failed to apply leaves its part out of the game's launch profile; the
    // launch stops before the game starts and says which component and why.
    void componentErrorsStopTheLaunch()
    {
        QFETCH(QByteArray, libraries);
        QFETCH(bool, disabled);
        QFETCH(QString, reason);
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        env.serveStandardTree();
        QJsonObject mod = ProfileFixture::component("org.example.broken", "1.0");
        if (disabled)
            mod.insert("disabled", true);
        QVERIFY(env.writePack({ProfileFixture::component("net.minecraft", "1.20.1", true), mod}));
        // The libraries column holds bare keys without braces. The text before it ends in a comma
        // and the closing brace is added after it, so a row must supply at least one key to give
        // valid JSON.
        QVERIFY(env.writeFile("patches/org.example.broken.json",
                              R"({"formatVersion":1,"uid":"org.example.broken","version":"1.0","name":"Broken mod",)" +
                                  libraries + "}"));
        auto instance = env.openInstance();

        auto check = makeShared<MinecraftLoadAndCheck>(instance.get(), Meta::NetworkMode::Online);
        TaskEndRecorder end(check.get());
        check->start();
        QTRY_VERIFY_WITH_TIMEOUT(end.ended(), 10000);
        QCOMPARE(end.events, TaskEndRecorder::endedWith(reason.isEmpty() ? "succeeded" : "failed"));
        // On success the expected reason is empty, so this also proves that a passing check leaves
        // no message behind.
        QCOMPARE(check->failReason(), reason);
    }
};

QTEST_GUILESS_MAIN(MinecraftLoadAndCheckTest)
#include "MinecraftLoadAndCheckTest.moc"
