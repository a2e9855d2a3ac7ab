/*
 * Checks how an instance answers for its settings, folders, status text, component list and launch
 * files. A test slot builds a fresh ProfileFixture, writes instance.cfg, the pack list or a patch
 * where the case needs them, and only then opens the instance, so that what it finds on disk is
 * the input. Nothing is shared between slots, apart from the logging rules of the process, which
 * the last test changes and puts back. Tests about the component list go through packProfile() and
 * need the list loaded, and for launch files also resolved, before they ask the instance.
 */
#include "minecraft/MinecraftInstance.h"

#include "core/settings/INISettingsObject.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>

namespace {

// Opens the INI file anew instead of asking the instance, so the answer is what was written to
// disk. A key given without a group is looked up in the [General] section.
QVariant storedValue(const QString &instanceRoot, const QString &key)
{
    return QSettings(instanceRoot + QStringLiteral("/instance.cfg"), QSettings::IniFormat).value(key);
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name without that ending; Qt Test
// then runs the latter once per row. The names of such a pair must therefore change together.
class MinecraftInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void fallsBackToGlobalSettings();
    void overridesGlobalSettingBehindItsGate();
    void setsInstanceType_data();
    void setsInstanceType();
    void registersOnlyPlainSettingsWithoutGlobalSettings();
    void choosesGameFolder_data();
    void choosesGameFolder();
    void answersItsFolders();
    void describesStatus_data();
    void describesStatus();
    void statusNeverDisturbsRunningResolution();
    void readsComponentListOnceEventLoopRuns();
    void takesJavaPlatformFromSettings();
    void answersLaunchFilesOfItsProfile();
    void savesPendingComponentListNow();
    void settingsLineNeedsALoggingRule_data();
    void settingsLineNeedsALoggingRule();
};

void MinecraftInstanceTest::fallsBackToGlobalSettings()
{
    // The fixture is declared before the instance here and in the other tests: locals are
    // destroyed in reverse order, so the instance is gone before the fixture that holds its folder
    // and the global settings.
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    SettingsObject &settings = *instance->settingsObject();
    // None of these values is written by the test, so they can only come from the fixture's global
    // settings or from a default.
    QCOMPARE(settings.value(QStringLiteral("JavaPath")).toString(), QStringLiteral("/usr/bin/java"));
    QCOMPARE(settings.value(QStringLiteral("JvmArgs")).toString(), QStringLiteral("-Dglobal=1"));
    QCOMPARE(settings.value(QStringLiteral("MaxMemAlloc")).toInt(), 4096);
    QCOMPARE(settings.value(QStringLiteral("JavaArchitecture")).toString(), QStringLiteral("64"));
    QCOMPARE(settings.value(QStringLiteral("CloseAfterLaunch")).toBool(), false);

    // Settings with a default of their own. The comparison is between QVariants, so the kind of
    // value counts as well: a text given here becomes a QString, a flag a bool. ModDownloadLoaders
    // is the text "[]", not a list.
    const QList<std::pair<const char *, QVariant>> plain{
        {"OverrideJavaLocation", false}, {"AutomaticJava", false},     {"UseLatestMinecraftVersionType", "release"},
        {"OverrideMemory", false},       {"JoinServerOnLaunchAddress", ""}, {"ExportVersion", "1.0.0"},
        {"ExportOptionalFiles", true},   {"VeltraneChannel", "stable"}, {"ModDownloadLoaders", "[]"},
    };
    for (const auto &[id, value] : plain)
        QCOMPARE(settings.value(QLatin1String(id)), value);
    // Registered but without a default. The first check tells this case from a setting that was
    // never registered, which an invalid value alone would not show.
    QVERIFY(settings.findSetting(QStringLiteral("ExportRecommendedRAM")));
    QVERIFY(!settings.value(QStringLiteral("ExportRecommendedRAM")).isValid());
}

void MinecraftInstanceTest::overridesGlobalSettingBehindItsGate()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    SettingsObject &settings = *instance->settingsObject();
    // The value is stored while OverrideJavaLocation is still off, so reading goes on giving the
    // global path. Switching the gate on brings out the value stored earlier, without setting it
    // again.
    settings.setValue(QStringLiteral("JavaPath"), QStringLiteral("/opt/java/bin/java"));
    QCOMPARE(settings.value(QStringLiteral("JavaPath")).toString(), QStringLiteral("/usr/bin/java"));
    settings.setValue(QStringLiteral("OverrideJavaLocation"), true);
    QCOMPARE(settings.value(QStringLiteral("JavaPath")).toString(), QStringLiteral("/opt/java/bin/java"));
    // The override must stay with the instance: a write that reached the global settings would
    // change the path for others too.
    QCOMPARE(env.global().value(QStringLiteral("JavaPath")).toString(), QStringLiteral("/usr/bin/java"));
}

void MinecraftInstanceTest::setsInstanceType_data()
{
    QTest::addColumn<QByteArray>("stored");
    // With no entry the file holds just the [General] header, so the type has to be added, not
    // merely replaced.
    QTest::newRow("none") << QByteArray();
    QTest::newRow("empty") << QByteArray("InstanceType=\n");
    QTest::newRow("another type") << QByteArray("InstanceType=Legacy\n");
    // Differs from OneSix in case alone, which pins that the stored text ends up exact.
    QTest::newRow("other case") << QByteArray("InstanceType=onesix\n");
}

void MinecraftInstanceTest::setsInstanceType()
{
    QFETCH(QByteArray, stored);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // Written before the instance is opened, so that the stored type is already there when the
    // settings are read.
    QVERIFY(env.writeFile(QStringLiteral("instance.cfg"), "[General]\n" + stored));
    auto instance = env.openInstance();
    // Called for its effect only; the result is not needed. The check below then reads the file
    // and not this object.
    instance->settingsObject();
    QCOMPARE(storedValue(env.instanceRoot(), QStringLiteral("InstanceType")).toString(), QStringLiteral("OneSix"));
}

// Without a global object there is nothing to fall back to, so JavaPath and OverrideWindow are
// left out, while settings with their own default are still there. The stored type also stays
// Legacy, where setsInstanceType() expects it to be replaced.
void MinecraftInstanceTest::registersOnlyPlainSettingsWithoutGlobalSettings()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(env.writeFile(QStringLiteral("instance.cfg"), "[General]\nInstanceType=Legacy\n"));
    // Ownership of the settings object moves into the instance, so later access has to go through
    // settingsObject().
    auto settings = std::make_unique<INISettingsObject>(env.instanceRoot() + QStringLiteral("/instance.cfg"));
    MinecraftInstance instance(nullptr, std::move(settings), env.instanceRoot());
    SettingsObject &registered = *instance.settingsObject();
    QVERIFY(!registered.findSetting(QStringLiteral("JavaPath")));
    QVERIFY(!registered.findSetting(QStringLiteral("OverrideWindow")));
    QVERIFY(registered.findSetting(QStringLiteral("OverrideJavaLocation")));
    QVERIFY(registered.findSetting(QStringLiteral("ModDownloadLoaders")));
    QCOMPARE(registered.value(QStringLiteral("InstanceType")).toString(), QStringLiteral("Legacy"));
}

void MinecraftInstanceTest::choosesGameFolder_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("chosen");
    // The hidden folder is chosen only if it exists and the plain one does not. With neither or
    // both present the answer is "minecraft".
    QTest::newRow("neither") << QStringList() << "minecraft";
    QTest::newRow("only hidden") << QStringList{".minecraft"} << ".minecraft";
    QTest::newRow("only plain") << QStringList{"minecraft"} << "minecraft";
    QTest::newRow("both") << QStringList{"minecraft", ".minecraft"} << "minecraft";
}

void MinecraftInstanceTest::choosesGameFolder()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, chosen);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // as_const keeps the loop from detaching the shared list.
    for (const QString &folder : std::as_const(existing))
        QVERIFY(QDir().mkpath(env.instanceRoot() + QLatin1Char('/') + folder));
    auto instance = env.openInstance();
    QCOMPARE(instance->gameFolder(), env.instanceRoot() + QLatin1Char('/') + chosen);
    // Asking for the folder must not create it: in the "neither" row the path is answered although
    // nothing is there.
    QCOMPARE(QFileInfo::exists(instance->gameFolder()), !existing.isEmpty());
}

void MinecraftInstanceTest::answersItsFolders()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    // Compared with the absolute form of the root, since the instance may be given a path written
    // differently.
    const QString root = QDir(env.instanceRoot()).absolutePath();
    const QString game = instance->gameFolder();
    QCOMPARE(instance->nativesFolder(), root + QStringLiteral("/natives"));
    QCOMPARE(instance->librariesFolder(), root + QStringLiteral("/libraries"));
    QCOMPARE(instance->jarModsFolder(), root + QStringLiteral("/jarmods"));
    QCOMPARE(instance->modsFolder(), game + QStringLiteral("/mods"));
    QCOMPARE(instance->configFolder(), game + QStringLiteral("/config"));
    // Lists compare in order, so the sequence is fixed too: crash reports, then logs, then the
    // game folder itself.
    QCOMPARE(instance->logFolders(),
             QStringList({game + QStringLiteral("/crash-reports"), game + QStringLiteral("/logs"), game}));
    QVERIFY(instance->canEdit());
    QVERIFY(instance->canExport());
}

void MinecraftInstanceTest::describesStatus_data()
{
    QTest::addColumn<bool>("showTime");
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("expected"); // %1: the last launch as the locale shows it

    QTest::newRow("version only") << false << qint64(0) << qint64(0) << qint64(0) << false << "Minecraft 1.20.1";
    // Times are in seconds, the stamp in milliseconds. 90 s gives 1min 30s; 4000 s is 1h 6min 40s,
    // and the seconds are dropped once there are hours.
    QTest::newRow("last and total play time")
        << true << qint64(1700000000000) << qint64(90) << qint64(4000) << false
        << "Minecraft 1.20.1, last played on %1 for 1min 30s, total played for 1h 6min";
    // A launch stamp of 0 means never launched, so the last run is left out although 90 s are
    // stored for it. The total does not depend on the stamp.
    QTest::newRow("never launched shows no last run")
        << true << qint64(0) << qint64(90) << qint64(90) << false << "Minecraft 1.20.1, total played for 1min 30s";
    // The same kind of data as above, but ShowGameTime=false hides both times.
    QTest::newRow("play time hidden") << false << qint64(1700000000000) << qint64(90) << qint64(90) << false
                                      << "Minecraft 1.20.1";
    QTest::newRow("crashed") << false << qint64(0) << qint64(0) << qint64(0) << true << "Minecraft 1.20.1, has crashed.";
}

void MinecraftInstanceTest::describesStatus()
{
    QFETCH(bool, showTime);
    QFETCH(qint64, stamp);
    QFETCH(qint64, last);
    QFETCH(qint64, total);
    QFETCH(bool, crashed);
    QFETCH(QString, expected);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // OverrideGameTime=true goes along with ShowGameTime so that the row's own choice counts and
    // not the global one. The markers are filled in the order of the arg() calls.
    QVERIFY(env.writeFile(QStringLiteral("instance.cfg"),
                          QStringLiteral("[General]\nOverrideGameTime=true\nShowGameTime=%1\nlastLaunchTime=%2\n"
                                         "lastTimePlayed=%3\ntotalTimePlayed=%4\n")
                              .arg(showTime ? "true" : "false")
                              .arg(stamp)
                              .arg(last)
                              .arg(total)
                              .toUtf8()));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // The component gets its cached version by hand, so the status can name 1.20.1 without any
    // resolution or network reply.
    auto game = makeShared<Component>(&profile, QStringLiteral("net.minecraft"));
    game->cachedVersion = QStringLiteral("1.20.1");
    QVERIFY(profile.pushComponent(game));
    instance->setCrashed(crashed);
    // Only one row has a marker; calling arg() on the others would log a warning about a missing
    // marker. The time is formatted here with the current locale, so the expected text fits
    // whatever machine runs the test.
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(QLocale().toString(QDateTime::fromMSecsSinceEpoch(stamp), QLocale::ShortFormat));
    QCOMPARE(instance->statusText(), expected);
}

void MinecraftInstanceTest::statusNeverDisturbsRunningResolution()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // The index reply never completes, which holds the online resolution open for as long as the
    // test needs it running.
    env.meta().server().on(QStringLiteral("/v1/index.json"), TestHttpReply::ok("{}").stalled());
    QVERIFY(env.writePack({}));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    QVERIFY(profile.assignComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true));
    // Kept as a shared pointer, so the comparison at the end is with the very same task and not
    // with a new one at a reused address.
    const auto running = profile.currentUpdateTask();
    QVERIFY(running);
    TaskEndRecorder recorder(running.get());

    // The game has no cached version yet; asking for the status must not reload the list.
    QCOMPARE(instance->statusText(), QStringLiteral("Minecraft "));
    // Gives a reload that the first call might have queued its chance to run; the second look
    // would otherwise miss it.
    QCoreApplication::processEvents();
    QCOMPARE(instance->statusText(), QStringLiteral("Minecraft "));
    // No end was recorded and the current task is unchanged, so the resolution was neither
    // cancelled nor replaced.
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(profile.currentUpdateTask(), running);
}

void MinecraftInstanceTest::readsComponentListOnceEventLoopRuns()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QJsonObject game = ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true);
    // The cached version is part of the stored list, so the status can show it as soon as the list
    // has been read.
    game.insert(QStringLiteral("cachedVersion"), QStringLiteral("1.20.1"));
    QVERIFY(env.writePack({game}));
    auto instance = env.openInstance();
    // The spy is attached before the event loop runs, as the signal it waits for is sent from
    // there.
    QSignalSpy properties(instance.get(), &BaseInstance::propertiesChanged);
    // Getting the profile does not load it at once. Loading happens inside the wait() below, which
    // runs the event loop until the signal arrives or its time is up.
    QVERIFY(!instance->packProfile()->isLoaded());
    QVERIFY(properties.wait());
    QVERIFY(instance->packProfile()->isLoaded());
    QCOMPARE(instance->statusText(), QStringLiteral("Minecraft 1.20.1"));
    QVERIFY(instance->packProfile()->currentUpdateTask());
    // The load that the instance starts by itself resolves offline; going online takes an explicit
    // reload.
    QCOMPARE(instance->packProfile()->currentUpdateTask()->netMode(), Meta::NetworkMode::Offline);
}

void MinecraftInstanceTest::takesJavaPlatformFromSettings()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    instance->settingsObject();
    QCOMPARE(instance->launchPlatform().javaArchitecture, QStringLiteral("64"));
    QCOMPARE(instance->launchPlatform().javaRealArchitecture, QStringLiteral("amd64"));
    QCOMPARE(instance->launchPlatform().systemName, LaunchPlatform::current().systemName);

    // The platform is kept once worked out: the changed architecture shows up only after
    // dropLaunchProfile(). Code that changes Java settings and needs the new platform has to drop
    // the profile first.
    env.global().setValue(QStringLiteral("JavaRealArchitecture"), QStringLiteral("aarch64"));
    instance->settingsObject()->setValue(QStringLiteral("JavaVersion"), QStringLiteral("17.0.8"));
    QCOMPARE(instance->launchPlatform().javaRealArchitecture, QStringLiteral("amd64"));
    instance->dropLaunchProfile();
    QCOMPARE(instance->launchPlatform().javaRealArchitecture, QStringLiteral("aarch64"));
    // The major number is parsed from the stored text: "17.0.8" gives 17.
    QCOMPARE(instance->javaVersionSetting().major, 17);
}

void MinecraftInstanceTest::answersLaunchFilesOfItsProfile()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QJsonObject patch{
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
        {QStringLiteral("version"), QStringLiteral("1.20.1")},
        {QStringLiteral("mainClass"), QStringLiteral("net.minecraft.client.main.Main")},
        {QStringLiteral("+traits"), QJsonArray{QStringLiteral("texturepacks")}},
        {QStringLiteral("libraries"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("org.example:lib:1.0")}}}},
        {QStringLiteral("mainJar"), QJsonObject{{QStringLiteral("name"), QStringLiteral("com.mojang:minecraft:1.20.1:client")}}},
    };
    // The patch file lies in the instance folder under the uid of the component, so the offline
    // resolution below finds the version data without a server.
    QVERIFY(env.writeFile(QStringLiteral("patches/net.minecraft.json"), QJsonDocument(patch).toJson()));
    QVERIFY(env.writePack({ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true)}));
    auto instance = env.openInstance();
    // Before the list is loaded the answer is an empty set and not a failure.
    QCOMPARE(instance->profileTraits(), QSet<QString>());
    QVERIFY(instance->packProfile()->reloadComponents(Meta::NetworkMode::Offline));
    QString reason;
    // The launch profile is complete only after resolution; the reason text goes into the failure
    // message.
    QVERIFY2(ProfileFixture::waitForResolution(*instance->packProfile(), &reason), qPrintable(reason));

    QCOMPARE(instance->mainClass(), QStringLiteral("net.minecraft.client.main.Main"));
    QCOMPARE(instance->profileTraits(), QSet<QString>{QStringLiteral("texturepacks")});
    // Libraries come first and the main jar last. The name "org.example:lib:1.0" becomes
    // org/example/lib/1.0/lib-1.0.jar, and the fourth part of the main jar's name, "client", is
    // added after the version.
    const QStringList jars = instance->classPathJars();
    QCOMPARE(jars.size(), 2);
    QVERIFY2(jars.at(0).endsWith(QLatin1String("libraries/org/example/lib/1.0/lib-1.0.jar")), qPrintable(jars.at(0)));
    QVERIFY2(jars.at(1).endsWith(QLatin1String("minecraft-1.20.1-client.jar")), qPrintable(jars.at(1)));
    QVERIFY(instance->nativeJars().isEmpty());
}

void MinecraftInstanceTest::savesPendingComponentListNow()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(env.writePack({}));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // The list has to be loaded before a component is pushed to it.
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Offline));
    QVERIFY(ProfileFixture::waitForResolution(profile));
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.lib"))));
    // Shows that the save really is delayed, so that the write checked below is owed to saveNow()
    // and not to the push.
    QVERIFY(profile.hasPendingSave());
    instance->saveNow();
    QVERIFY(!profile.hasPendingSave());
    QVERIFY(env.readFile(QStringLiteral("zlr-pack.json")).contains("org.example.lib"));
}

void MinecraftInstanceTest::settingsLineNeedsALoggingRule_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("logged");
    QTest::newRow("default rules") << QString() << false;
    QTest::newRow("instance load lines on") << QStringLiteral("launcher.instance.load.debug=true") << true;
}

// Every instance registers its settings as the list loads: one line each only when asked for.
void MinecraftInstanceTest::settingsLineNeedsALoggingRule()
{
    QFETCH(QString, rules);
    QFETCH(bool, logged);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // Logging rules belong to the whole process. The guard restores them even when a failed check
    // returns early from the test.
    const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QLoggingCategory::setFilterRules(rules);
    // Capturing starts before the instance is opened, so a line logged during opening is caught as
    // well.
    LogCapture capture;
    auto instance = env.openInstance();
    QVERIFY(instance->settingsObject()->findSetting(QStringLiteral("ModDownloadLoaders")));
    QCOMPARE(capture.messages().contains(QStringLiteral("Instance-type specific settings were loaded!")), logged);
}

// Creates a QCoreApplication, whose event loop the waiting tests need, without requiring a
// display.
QTEST_GUILESS_MAIN(MinecraftInstanceTest)
#include "MinecraftInstanceTest.moc"
