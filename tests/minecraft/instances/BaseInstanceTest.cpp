/*
 * Checks the behaviour an instance has whatever its game type: defaults and repairs on loading,
 * change signals, play time, managed pack data, settings that fall back to the global ones, and
 * the NullInstance placeholder. Each test builds an InstanceFixture, writes an instance.cfg with
 * chosen lines and opens a TestInstance on it, then compares the getters, the signals caught by
 * spies and at times the file on disk. Global settings are changed through the fixture, and the
 * instance sees them through its own settings object. The fixture is declared before the instance,
 * so it is destroyed after it.
 */
#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/NullInstance.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QSet>

class BaseInstanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstance> makeInstance(InstanceFixture &fixture, const QByteArray &lines = {})
    {
        // The file is written before the instance is built, so its constructor already meets the
        // given lines. Null means that the file could not be written.
        if (!fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), lines))
            return nullptr;
        const QString root = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        // The instance gets a pointer to the fixture's global settings, so the fixture has to
        // outlive it.
        return std::make_unique<TestInstance>(&fixture.global(), fixture.openSettings(root), root);
    }

private slots:
    void freshFolderGetsDefaultsAndAStoredUuid()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        auto instance = makeInstance(fixture);
        QVERIFY(instance);
        QCOMPARE(instance->id(), QStringLiteral("pack"));
        QCOMPARE(instance->instanceName(), QStringLiteral("Unnamed Instance"));
        QCOMPARE(instance->iconName(), QStringLiteral("default"));
        // 32 lower-case hex digits, without the dashes or braces that QUuid writes by default.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(instance->uuid()).hasMatch());
        const QString cfg = instance->instanceRoot() + QStringLiteral("/instance.cfg");
        // Reading the file shows that the new uuid was stored and not just made up in memory;
        // otherwise the instance would get another one each time it is opened.
        QCOMPARE(InstanceFixture::fileValue(cfg, QStringLiteral("uuid")).toString(), instance->uuid());
        QCOMPARE(instance->playTimeTotal(), 0);
        QCOMPARE(instance->playTimeLast(), 0);
        QCOMPARE(instance->lastLaunchStamp(), 0);
        QCOMPARE(instance->launchPlatform().systemName, QStringLiteral("linux"));
        QCOMPARE(instance->status(), BaseInstance::Status::Available);
        QVERIFY(instance->canStartLaunch());
    }

    void storedUuidIsKeptAndNegativePlayTimeRepaired()
    {
        InstanceFixture fixture;
        auto instance = makeInstance(fixture, "uuid=0123456789abcdef0123456789abcdef\ntotalTimePlayed=-5\n");
        QVERIFY(instance);
        QCOMPARE(instance->uuid(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(instance->playTimeTotal(), 0);
        // The bad value is taken out of the file, not replaced by 0: an invalid QVariant means
        // that the key is gone, and the 0 above is the default.
        QVERIFY(!InstanceFixture::fileValue(instance->instanceRoot() + QStringLiteral("/instance.cfg"), QStringLiteral("totalTimePlayed"))
                     .isValid());

        const QString old = instance->uuid();
        instance->regenerateUuid();
        QVERIFY(instance->uuid() != old);
        QCOMPARE(instance->settingsObject()->value(QStringLiteral("uuid")).toString(), instance->uuid());
    }

    void flagsAnnounceOnlyChanges()
    {
        InstanceFixture fixture;
        auto instance = makeInstance(fixture);
        QSignalSpy properties(instance.get(), &BaseInstance::propertiesChanged);
        QSignalSpy running(instance.get(), &BaseInstance::runningStatusChanged);
        QSignalSpy status(instance.get(), &BaseInstance::statusChanged);

        instance->setRunning(true);
        instance->setRunning(true);
        // The second call sets the value that is already there and stays silent.
        QCOMPARE(running.size(), 1);
        QVERIFY(!instance->canStartLaunch());
        instance->setCrashed(true);
        instance->setCrashed(true);
        instance->setBroken(true);
        // One signal from the first setCrashed and one from setBroken. The repeated setCrashed
        // adds none, and neither did setRunning, which has a signal of its own.
        QCOMPARE(properties.size(), 2);
        instance->setStatus(BaseInstance::Status::Vanished);
        instance->setStatus(BaseInstance::Status::Vanished);
        QCOMPARE(status.size(), 1);
        // The signal carries the old status first, then the new one.
        QCOMPARE(status.first().at(0).value<BaseInstance::Status>(), BaseInstance::Status::Available);
        QCOMPARE(status.first().at(1).value<BaseInstance::Status>(), BaseInstance::Status::Vanished);
    }

    void nameAndIconAnnounceEveryWrite()
    {
        InstanceFixture fixture;
        auto instance = makeInstance(fixture, "name=Pack\niconKey=grass\n");
        QSignalSpy properties(instance.get(), &BaseInstance::propertiesChanged);
        // Both values equal the stored ones, and still each write is announced, unlike the flags,
        // which stay silent when nothing changes.
        instance->assignName(QStringLiteral("Pack"));
        instance->assignIcon(QStringLiteral("grass"));
        QCOMPARE(properties.size(), 2);
        // An icon key that is not this instance's is ignored, so the count stays at 2; its own key
        // "grass" brings it to 3.
        instance->iconUpdated(QStringLiteral("other"));
        QCOMPARE(properties.size(), 2);
        instance->iconUpdated(QStringLiteral("grass"));
        QCOMPARE(properties.size(), 3);
    }

    // One second of play, the only wait here, so that the seconds counted are real ones.
    void recordedRunAddsToTheTotals_data()
    {
        QTest::addColumn<bool>("counts");
        QTest::newRow("counted towards the total") << true;
        QTest::newRow("kept out of the total") << false;
    }

    void recordedRunAddsToTheTotals()
    {
        QFETCH(bool, counts);
        InstanceFixture fixture;
        // The stored numbers are all different (100 in total, 7 for the last run, 1000 for all
        // instances below), so a mix-up between them shows in the comparisons.
        auto instance = makeInstance(fixture, "totalTimePlayed=100\nlastTimePlayed=7\nCountGameTime=" +
                                                  QByteArray(counts ? "true" : "false") + "\n");
        fixture.playTime().setValue(QStringLiteral("TotalPlayTime"), 1000);
        instance->setRunning(true);
        // The 7 from the file belongs to an earlier launch. While a launch runs without any
        // recording, the last play time reads as 0 instead.
        QCOMPARE(instance->playTimeLast(), 0); // nothing recorded in this launch yet

        // Taken before recording starts, as the lower bound for the launch stamp.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        instance->recordPlayTime(true);
        QVERIFY(instance->lastLaunchStamp() >= before);
        if (counts) {
            // Polls until a whole second has been counted, which shows that the getters already
            // include the running time while recording is still on. The total is then at least 100
            // + 1.
            QTRY_VERIFY(instance->playTimeLast() >= 1);
            QVERIFY(instance->playTimeTotal() >= 101);
        }
        // The game has ended; its launch still runs (a post-exit command) and must not count the
        // game's time twice or keep counting.
        instance->recordPlayTime(false);
        const qint64 played = instance->playTimeLast();
        // The row that does not count skips the wait, so 0 seconds are fine there. The upper limit
        // of 10 catches a wrong unit or start time, such as milliseconds taken for seconds, while
        // leaving room for a slow machine.
        QVERIFY2(played >= (counts ? 1 : 0) && played < 10, qPrintable(QString::number(played)));
        // The instance's own total grows in both rows; CountGameTime matters just for the shared
        // total checked at the end. With 1 second played this is 101.
        QCOMPARE(instance->playTimeTotal(), 100 + played);
        instance->setRunning(false);

        // The end of the launch must leave both numbers as they were when recording stopped, or
        // the time would be added twice.
        QCOMPARE(instance->playTimeLast(), played);
        QCOMPARE(instance->playTimeTotal(), 100 + played);
        // The total over all instances takes the time when CountGameTime is on, for example 1000 +
        // 1 = 1001, and stays at 1000 otherwise.
        QCOMPARE(fixture.playTime().value(QStringLiteral("TotalPlayTime")).toLongLong(), counts ? 1000 + played : 1000);
    }

    void busyFromLaunchRequestToLaunchEnd()
    {
        InstanceFixture fixture;
        auto instance = makeInstance(fixture);
        QSignalSpy busy(instance.get(), &BaseInstance::busyChanged);
        instance->holdForLaunch();
        QVERIFY(instance->isBusy());
        QVERIFY(instance->canStartLaunch()); // asked for, not running yet
        instance->setRunning(true);
        // The hold is released after the instance has started running, so one reason to be busy
        // overlaps the other. Released first, it would let the busy state drop and come back, and
        // listeners would see a gap in the middle of a launch.
        instance->releaseLaunchHold();
        QVERIFY(instance->isBusy());
        instance->setRunning(false);
        QVERIFY(!instance->isBusy());
        // Two signals for the whole sequence: busy at the hold, free at the end of the run.
        // Starting to run and releasing the hold change nothing in between.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
    }

    void playTimeIsNotRecordedWhenSwitchedOff()
    {
        InstanceFixture fixture;
        // The instance's file does not set RecordGameTime, so the global value set here applies to
        // it.
        fixture.global().setValue(QStringLiteral("RecordGameTime"), false);
        auto instance = makeInstance(fixture, "totalTimePlayed=100\nlastTimePlayed=7\n");
        QSignalSpy properties(instance.get(), &BaseInstance::propertiesChanged);
        instance->recordPlayTime(true);
        instance->recordPlayTime(false);
        // With recording off, start and stop are both without effect: no signal, no launch stamp,
        // and the stored 100 and 7 stay.
        QCOMPARE(properties.size(), 0);
        QCOMPARE(instance->playTimeTotal(), 100);
        QCOMPARE(instance->playTimeLast(), 7);
        QCOMPARE(instance->lastLaunchStamp(), 0);

        // Resetting works even while recording is switched off.
        instance->resetPlayTime();
        QCOMPARE(instance->playTimeTotal(), 0);
        QCOMPARE(instance->playTimeLast(), 0);
    }

    void legacyLaunchTrait_data()
    {
        QTest::addColumn<QStringList>("traits");
        QTest::addColumn<bool>("legacy");
        // Either of the two traits is enough on its own; an unrelated trait or an empty set is
        // not.
        QTest::newRow("legacy launch") << QStringList{QStringLiteral("legacyLaunch")} << true;
        QTest::newRow("alpha launch") << QStringList{QStringLiteral("alphaLaunch")} << true;
        QTest::newRow("other traits") << QStringList{QStringLiteral("texturepacks")} << false;
        QTest::newRow("none") << QStringList{} << false;
    }

    void legacyLaunchTrait()
    {
        QFETCH(QStringList, traits);
        QFETCH(bool, legacy);
        InstanceFixture fixture;
        auto instance = makeInstance(fixture);
        instance->traits = QSet<QString>(traits.cbegin(), traits.cend());
        QCOMPARE(instance->legacyLaunchTrait(), legacy);
    }

    void markManagedPackClearsTheJavaOverride_data()
    {
        QTest::addColumn<bool>("globalSwitch");
        QTest::addColumn<bool>("instanceAutomatic");
        QTest::addColumn<bool>("cleared");
        // The override is cleared just when the global switch and the instance's own setting are
        // both on. With either one off, the Java path chosen for the instance has to survive.
        QTest::newRow("both automatic") << true << true << true;
        QTest::newRow("global switch off") << false << true << false;
        QTest::newRow("instance not automatic") << true << false << false;
    }

    void markManagedPackClearsTheJavaOverride()
    {
        QFETCH(bool, globalSwitch);
        QFETCH(bool, instanceAutomatic);
        QFETCH(bool, cleared);
        InstanceFixture fixture;
        fixture.global().setValue(QStringLiteral("AutomaticJavaSwitch"), globalSwitch);
        auto instance = makeInstance(fixture, "OverrideJavaLocation=true\nJavaPath=/opt/java/bin/java\nAutomaticJava=" +
                                                  QByteArray(instanceAutomatic ? "true" : "false") + "\n");
        // The arguments are type, id, name, version id and version name. Each has a different
        // value here, so swapped ones would show in the checks below.
        instance->markManagedPack(QStringLiteral("modrinth"), QStringLiteral("abc"), QStringLiteral("Pack"),
                                  QStringLiteral("v1"), QStringLiteral("1.0"));
        QVERIFY(instance->isManagedPack());
        QCOMPARE(instance->managedPackType(), QStringLiteral("modrinth"));
        QCOMPARE(instance->managedPackId(), QStringLiteral("abc"));
        QCOMPARE(instance->managedPackName(), QStringLiteral("Pack"));
        QCOMPARE(instance->managedPackVersionId(), QStringLiteral("v1"));
        QCOMPARE(instance->managedPackVersionName(), QStringLiteral("1.0"));
        SettingsObject *settings = instance->settingsObject();
        // The switch and the path go together: cleared means the override is off and the path
        // empty, otherwise both keep what the file said.
        QCOMPARE(settings->value(QStringLiteral("OverrideJavaLocation")).toBool(), !cleared);
        QCOMPARE(settings->value(QStringLiteral("JavaPath")).toString().isEmpty(), cleared);
    }

    void typeSettingsAreRegisteredOnFirstUse()
    {
        InstanceFixture fixture;
        auto instance = makeInstance(fixture, "JvmArgs=-Xss4M \"-Dname=a b\"\n");
        // Building the instance registers no type settings. The first use below, through
        // jvmArgumentList(), does it, and the later settingsObject() call must not do it again,
        // which leaves the counter at 1.
        QCOMPARE(instance->typeRegistrations, 0);
        // Arguments are split at spaces outside quotes, and the quotes are dropped: "-Dname=a b"
        // stays one argument.
        QCOMPARE(instance->jvmArgumentList(), (QStringList{QStringLiteral("-Xss4M"), QStringLiteral("-Dname=a b")}));
        instance->settingsObject();
        QCOMPARE(instance->typeRegistrations, 1);
    }

    void consoleLimits_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("lines");
        QTest::newRow("number") << QVariant(500) << 500;
        QTest::newRow("number as text") << QVariant(QStringLiteral("700")) << 700;
        // Text that is not a number gives 100000 and a warning, whereas "700" is converted.
        QTest::newRow("nonsense falls back to the default") << QVariant(QStringLiteral("many")) << 100000;
    }

    void consoleLimits()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, lines);
        InstanceFixture fixture;
        auto instance = makeInstance(fixture);
        // Changed after the instance was built and read through its settings object below, so the
        // global value has to be looked up at the time of the call.
        fixture.global().setValue(QStringLiteral("ConsoleMaxLines"), stored);
        // The warning must be announced to QTest before the call that logs it. An announced
        // message that does not come fails the test, so this is done just for the row that expects
        // one.
        if (lines == 100000)
            QTest::ignoreMessage(QtWarningMsg, "ConsoleMaxLines has nonsensical value, defaulting to 100000");
        QCOMPARE(BaseInstance::maxConsoleLines(instance->settingsObject()), lines);
        QCOMPARE(BaseInstance::stopOnConsoleOverflow(instance->settingsObject()), true);
    }

    void nullInstanceOnlyHoldsSettings()
    {
        InstanceFixture fixture;
        const QString root = fixture.path(QStringLiteral("staging/abc123"));
        // The folder exists but holds no instance.cfg, as for an instance that is still being put
        // together.
        QVERIFY(QDir().mkpath(root));
        NullInstance instance(&fixture.global(), fixture.openSettings(root), root);
        QVERIFY(instance.isBroken());
        QVERIFY(!instance.canStartLaunch());
        QCOMPARE(instance.statusText(), QStringLiteral("Unknown instance type"));
        QCOMPARE(instance.detailedDescription(nullptr, nullptr), QStringList{QStringLiteral("Null instance - placeholder.")});
        QSignalSpy launchTasks(&instance, &BaseInstance::launchTaskChanged);
        // There is nothing to launch, so no task is made, none is kept and no signal tells
        // listeners of a new one.
        QCOMPARE(instance.buildLaunchTask(nullptr, nullptr), nullptr);
        QCOMPARE(instance.launchTask(), nullptr);
        QCOMPARE(launchTasks.size(), 0);
        QVERIFY(instance.jvmArgumentList().isEmpty());

        // Only the new uuid is written until the task sets more.
        const QString cfg = root + QStringLiteral("/instance.cfg");
        QSettings file(cfg, QSettings::IniFormat);
        QStringList keys = file.allKeys();
        // ConfigVersion is dropped from the list if it is there, as the check is about the keys of
        // the instance itself.
        keys.removeAll(QStringLiteral("ConfigVersion"));
        QCOMPARE(keys, QStringList{QStringLiteral("uuid")});
        instance.assignName(QStringLiteral("Copy"));
        // The name can be read from the file straight after the call, with no separate save step.
        QCOMPARE(InstanceFixture::fileValue(cfg, QStringLiteral("name")).toString(), QStringLiteral("Copy"));
    }
};

QTEST_GUILESS_MAIN(BaseInstanceTest)
#include "BaseInstanceTest.moc"
