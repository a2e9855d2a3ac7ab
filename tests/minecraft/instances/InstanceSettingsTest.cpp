/*
 * Puts short INI texts into an instance file, attaches the catalogue to them and checks which
 * store, the instance's or the global one, answers a read and receives a write. Most tests get
 * their settings from open(); the last two build the object by hand because they need an earlier
 * registration or no global settings at all. Reads through the settings object show the effective
 * value, while InstanceFixture::fileValue looks at the file itself, so a test can tell a stored
 * value from an inherited one. Each test has its own InstanceFixture, so nothing carries over.
 */
#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "minecraft/instances/InstanceSettings.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"

#include <QSettings>
#include <QTest>

// The shared catalogue on an "instance.cfg" of the test's own, against the fixture's global file.
class InstanceSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<INISettingsObject> open(InstanceFixture &fixture, const QByteArray &lines)
    {
        // Callers pass only the key lines, since the group header is added here; {} gives a file
        // with an empty group. A failed write gives a null pointer.
        if (!TestFiles::write(cfgPath(fixture), "[General]\n" + lines))
            return nullptr;
        auto settings = std::make_unique<INISettingsObject>(cfgPath(fixture));
        // Registration takes a plain pointer to the global settings and later reads still consult
        // them, so the fixture has to outlive the returned object. The tests declare the fixture
        // first, which destroys it last.
        InstanceSettings::registerCatalogue(*settings, &fixture.global());
        return settings;
    }
    static QString cfgPath(const InstanceFixture &fixture) { return fixture.path(QStringLiteral("pack/instance.cfg")); }

private slots:
    void olderKeysAreRead()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        // Both lines use older key names, while the reads below ask by the current ids.
        auto settings = open(fixture, "OverrideLaunchCmd=true\nPreLaunchCmd=echo before\n");
        QCOMPARE(settings->value(QStringLiteral("OverrideCommands")).toBool(), true);
        QCOMPARE(settings->value(QStringLiteral("PreLaunchCommand")).toString(), QStringLiteral("echo before"));

        // Written back under the current key; the older one goes.
        settings->setValue(QStringLiteral("PreLaunchCommand"), QStringLiteral("echo now"));
        QCOMPARE(InstanceFixture::fileValue(cfgPath(fixture), QStringLiteral("PreLaunchCommand")).toString(), QStringLiteral("echo now"));
        QVERIFY(!InstanceFixture::fileValue(cfgPath(fixture), QStringLiteral("PreLaunchCmd")).isValid());
    }

    void gateDecidesWhoseValueCounts()
    {
        InstanceFixture fixture;
        fixture.global().setValue(QStringLiteral("ShowConsole"), false);
        // The two stores hold opposite values, so the result names its source: with no
        // OverrideConsole in the file the global false wins, and once the gate is set the stored
        // true appears without being written again.
        auto settings = open(fixture, "ShowConsole=true\n");
        QCOMPARE(settings->value(QStringLiteral("ShowConsole")).toBool(), false);
        settings->setValue(QStringLiteral("OverrideConsole"), true);
        QCOMPARE(settings->value(QStringLiteral("ShowConsole")).toBool(), true);
    }

    void overrideWithoutOwnValueFollowsTheGlobalOne()
    {
        InstanceFixture fixture;
        auto settings = open(fixture, "OverrideCommands=true\n");
        // Set after registration and changed once more below, so a fallback value copied at
        // registration or cached on the first read would fail here.
        fixture.global().setValue(QStringLiteral("WrapperCommand"), QStringLiteral("prime-run"));
        QCOMPARE(settings->value(QStringLiteral("WrapperCommand")).toString(), QStringLiteral("prime-run"));
        fixture.global().setValue(QStringLiteral("WrapperCommand"), QStringLiteral("gamemoderun"));
        QCOMPARE(settings->value(QStringLiteral("WrapperCommand")).toString(), QStringLiteral("gamemoderun"));
    }

    void writeBehindAClosedGateIsKeptForLater()
    {
        InstanceFixture fixture;
        auto settings = open(fixture, {});
        settings->setValue(QStringLiteral("ShowGameTime"), true); // what it reads already
        QVERIFY(!InstanceFixture::fileValue(cfgPath(fixture), QStringLiteral("ShowGameTime")).isValid());
        // This differs from the effective true, so it is stored even though the gate is closed.
        // Reads go on giving true until OverrideGameTime is set, then give the stored false.
        settings->setValue(QStringLiteral("ShowGameTime"), false);
        QCOMPARE(InstanceFixture::fileValue(cfgPath(fixture), QStringLiteral("ShowGameTime")).toBool(), false);
        QCOMPARE(settings->value(QStringLiteral("ShowGameTime")).toBool(), true);
        settings->setValue(QStringLiteral("OverrideGameTime"), true);
        QCOMPARE(settings->value(QStringLiteral("ShowGameTime")).toBool(), false);
    }

    void consoleLimitsWriteThroughToTheGlobalFile()
    {
        InstanceFixture fixture;
        auto settings = open(fixture, {});
        // No gate is opened for these two: 2500 goes straight to the global object and its file,
        // and the instance file gets no key for either.
        settings->setValue(QStringLiteral("ConsoleMaxLines"), 2500);
        settings->setValue(QStringLiteral("ConsoleOverflowStop"), false);
        QCOMPARE(fixture.global().value(QStringLiteral("ConsoleMaxLines")).toInt(), 2500);
        QCOMPARE(InstanceFixture::fileValue(fixture.path(QStringLiteral("global.cfg")), QStringLiteral("ConsoleMaxLines")).toInt(), 2500);
        QCOMPARE(InstanceFixture::fileValue(fixture.path(QStringLiteral("global.cfg")), QStringLiteral("ConsoleOverflowStop")).toBool(),
                 false);
        QVERIFY(!InstanceFixture::fileValue(cfgPath(fixture), QStringLiteral("ConsoleMaxLines")).isValid());
        QVERIFY(!InstanceFixture::fileValue(cfgPath(fixture), QStringLiteral("ConsoleOverflowStop")).isValid());
    }

    void instanceTypeRegisteredBeforeIsKept()
    {
        InstanceFixture fixture;
        QVERIFY(TestFiles::write(cfgPath(fixture), "[General]\nInstanceType=Legacy\n"));
        INISettingsObject settings(cfgPath(fixture));
        // Has to come before registerCatalogue, which leaves an id that is already registered in
        // place. The file's "Legacy" and the default "OneSix" differ, so value and default can be
        // checked apart.
        settings.registerSettingKey(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
        InstanceSettings::registerCatalogue(settings, &fixture.global());
        QCOMPARE(settings.value(QStringLiteral("InstanceType")).toString(), QStringLiteral("Legacy"));
        QCOMPARE(settings.findSetting(QStringLiteral("InstanceType"))->defaultValue().toString(), QStringLiteral("OneSix"));
    }

    void withoutGlobalSettingsEveryIdIsStillThere()
    {
        InstanceFixture fixture;
        QVERIFY(TestFiles::write(cfgPath(fixture), "[General]\nWrapperCommand=strace\n"));
        INISettingsObject settings(cfgPath(fixture));
        // With a null global object there is nothing to fall back on: WrapperCommand comes from
        // the instance file although no gate is set, and ConsoleMaxLines, otherwise passed on to
        // the global settings, is still registered.
        InstanceSettings::registerCatalogue(settings, nullptr);
        QCOMPARE(settings.value(QStringLiteral("WrapperCommand")).toString(), QStringLiteral("strace"));
        QVERIFY(settings.findSetting(QStringLiteral("ConsoleMaxLines")));
    }
};

QTEST_GUILESS_MAIN(InstanceSettingsTest)
#include "InstanceSettingsTest.moc"
