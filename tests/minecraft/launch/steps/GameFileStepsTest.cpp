/*
 * Launches small made-up games with the steps that prepare files, and checks the folders, archives
 * and log lines they leave. Most tests take the same path: a GameFilesFixture supplies a data
 * folder, openGame turns a JSON description into an instance, files are put where the game expects
 * them, and launchWith runs a launch holding the step under test. A probe step behind it can look
 * at the disk before the steps are finalized, which is when the built jar and the unpacked natives
 * are removed. Checks after launchWith therefore see the state after that removal.
 */
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/steps/files/CreateGameFolders.h"
#include "minecraft/launch/steps/files/EnsureOfflineLibraries.h"
#include "minecraft/launch/steps/files/ExtractNatives.h"
#include "minecraft/launch/steps/files/ModMinecraftJar.h"
#include "minecraft/launch/steps/files/ReconstructAssets.h"
#include "minecraft/update/FoldersTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/update/GameFilesFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <functional>

using ArchiveFixtures::fileEntry;

namespace {

// Runs a check while the launch is still on, before the steps are finalized.
class ProbeStep : public LaunchStep {
public:
    ProbeStep(LaunchTask *parent, std::function<void()> probe) : LaunchStep(parent), m_probe(std::move(probe)) {}

protected:
    void executeTask() override
    {
        // An empty std::function would throw here, so launchWith adds this step only when it was
        // given a probe.
        m_probe();
        emitSucceeded();
    }

private:
    std::function<void()> m_probe;
};

// What a launch left behind. If it doesn't end in time, succeeded stays false, reason says so, and
// lines holds what was logged until then.
struct LaunchRun {
    bool succeeded = false;
    QString reason;
    QStringList lines; // "Level|text" of the step under test
};

// Launches with the step (and a probe after it) and waits for the end.
template <typename Step, typename... Args>
LaunchRun launchWith(MinecraftInstance &instance, std::function<void()> probe = {}, Args... args)
{
    // Declared before the launch and the step, so that it outlives both: the connection below
    // writes into it by reference.
    LaunchRun run;
    auto launch = LaunchTask::makeForInstance(&instance);
    auto step = makeShared<Step>(launch.get(), args...);
    // Only this step's own lines are collected, so an empty list says nothing about what the
    // launch or other steps log. The level is written as its number, which is why expected lines
    // are built with level().
    QObject::connect(step.get(), &LaunchStep::logLine, step.get(), [&run](const QString &line, MessageLevel level) {
        run.lines.append(QString::number(int(level)) + '|' + line);
    });
    launch->addStepAtEnd(step);
    if (probe)
        launch->addStepAtEnd(makeShared<ProbeStep>(launch.get(), probe));
    TaskEndRecorder recorder(launch.get());
    launch->start();
    // qWaitFor keeps the event loop running, which steps that end later need. A launch that hangs
    // gives a failed run after five seconds instead of blocking the tests.
    if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 5000)) {
        run.reason = QStringLiteral("the launch did not end");
        return run;
    }
    run.succeeded = launch->wasSuccessful();
    run.reason = launch->failReason();
    return run;
}

// Builds an expected line in the form launchWith records, with the level as a number.
QString level(MessageLevel level, const QString &text)
{
    return QString::number(int(level)) + '|' + text;
}

// The name alone decides where the file is looked for: "org.example:absent:1.0" belongs at
// libraries/org/example/absent/1.0/absent-1.0.jar.
QJsonObject library(const QString &name)
{
    return {{"name", name}};
}

// An archive at a place whose folders may not exist yet.
bool makeJar(const QString &path, const QList<ArchiveFixtures::Entry> &entries)
{
    return QDir().mkpath(QFileInfo(path).path()) && ArchiveFixtures::makeArchive(path, entries);
}

// A native library for this system and its archive.
const QJsonObject nativeLibrary{{"name", "org.lwjgl:lwjgl-platform:2.9.4"},
                                {"natives", QJsonObject{{LaunchPlatform::current().systemName, "natives"}}}};
// The library above is keyed by the current system's name, so it applies wherever the tests run.
// Its value "natives" becomes the end of the file name, after artifact and version.
const QString nativeJar = QStringLiteral("libraries/org/lwjgl/lwjgl-platform/2.9.4/lwjgl-platform-2.9.4-natives.jar");

// The place of "com.mojang:minecraft:1.5.2:client": the dots of the group become folders, and the
// fourth part is added to the file name.
const QString gameJar = QStringLiteral("libraries/com/mojang/minecraft/1.5.2/minecraft-1.5.2-client.jar");

} // namespace

// There is no init or cleanup here. Each test builds its own fixture or temporary folder, so no
// files pass from one test to the next.
class GameFileStepsTest : public QObject {
    Q_OBJECT

private slots:
    void makesGameFolders();
    void failsWhenGameFolderCannotBeMade();
    void serverResourcePacksFailureOnlyLogs();
    void listsMissingLibrariesOffline();
    void unzipsNatives_data();
    void unzipsNatives();
    void extractsNativesForLaunchAndRemovesThem();
    void failsOnHostileNativesNamingArchive();
    void buildsModdedJarForLaunchAndRemovesIt();
    void passesWithoutJarModsAndRemovesLeftovers();
    void jarModsWithoutMainJarFail();
    void reconstructsAssetsOrOnlyLogs();
};

void GameFileStepsTest::makesGameFolders()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({});
    QVERIFY2(instance, qPrintable(env.error()));
    QString reason;
    // The update task makes the game folder first. It is then removed again, so the launch step
    // can't rely on that task and has to make the folder itself.
    QVERIFY2(MetaTestEnvironment::run(makeShared<FoldersTask>(instance.get()), &reason), qPrintable(reason));
    QVERIFY(QFileInfo(instance->gameFolder()).isDir());
    QVERIFY(QDir(instance->gameFolder()).removeRecursively());

    const LaunchRun run = launchWith<CreateGameFolders>(*instance);
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QVERIFY(QFileInfo(instance->gameFolder() + "/server-resource-packs").isDir());
    QVERIFY(run.lines.isEmpty());
}

void GameFileStepsTest::failsWhenGameFolderCannotBeMade()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({});
    QVERIFY2(instance, qPrintable(env.error()));
    // A file stands where the game folder belongs.
    QVERIFY(TestFiles::write(instance->gameFolder(), "not a folder"));

    QString reason;
    // The update task and the launch step meet the same obstacle but report it in their own words,
    // so both texts are checked.
    QVERIFY(!MetaTestEnvironment::run(makeShared<FoldersTask>(instance.get()), &reason));
    QCOMPARE(reason, QStringLiteral("Failed to create folder for Minecraft binaries."));

    const LaunchRun run = launchWith<CreateGameFolders>(*instance);
    QVERIFY(!run.succeeded);
    QCOMPARE(run.reason, QStringLiteral("Couldn't create the main game folder"));
    QCOMPARE(run.lines, QStringList{level(MessageLevel::Error, "Couldn't create the main game folder")});
}

void GameFileStepsTest::serverResourcePacksFailureOnlyLogs()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({});
    QVERIFY2(instance, qPrintable(env.error()));
    // The game folder itself can be used here and only the folder inside it is blocked. That is
    // logged as an error, but the launch still succeeds, unlike in the test above.
    QVERIFY(TestFiles::write(instance->gameFolder() + "/server-resource-packs", "not a folder"));
    const LaunchRun run = launchWith<CreateGameFolders>(*instance);
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QCOMPARE(run.lines, QStringList{level(MessageLevel::Error, "Couldn't create the 'server-resource-packs' folder")});
}

void GameFileStepsTest::listsMissingLibrariesOffline()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QJsonObject game{{"libraries", QJsonArray{library("org.example:present:1.0"), library("org.example:absent:1.0")}},
                           {"mainJar", library("com.mojang:minecraft:1.5.2:client")}};
    auto instance = env.openGame(game);
    QVERIFY2(instance, qPrintable(env.error()));
    QVERIFY(TestFiles::write(env.dataPath("libraries/org/example/present/1.0/present-1.0.jar"), "here"));
    QVERIFY(TestFiles::write(env.dataPath(gameJar), "game"));

    // The empty braces mean no probe; the arguments after them go to the step's constructor behind
    // the launch.
    LaunchRun run = launchWith<EnsureOfflineLibraries>(*instance, {}, instance.get());
    QVERIFY(!run.succeeded);
    QCOMPARE(run.reason, QStringLiteral("Required libraries are missing"));
    // One heading, one line for each missing file and one closing text. The present library and
    // the main jar exist, so only the absent one is named.
    QCOMPARE(run.lines.size(), 3);
    QCOMPARE(run.lines.at(0), level(MessageLevel::Error, "Missing libraries:"));
    QCOMPARE(run.lines.at(1), level(MessageLevel::Error, "  " + QFileInfo(env.dataPath("libraries/org/example/absent/1.0/absent-1.0.jar")).absoluteFilePath()));
    QVERIFY(run.lines.at(2).startsWith(level(MessageLevel::Fatal, "\nThis instance cannot be launched")));

    QVERIFY(TestFiles::write(env.dataPath("libraries/org/example/absent/1.0/absent-1.0.jar"), "here"));
    // The same instance passes once the file is there, so the step must look at the disk again on
    // each launch.
    run = launchWith<EnsureOfflineLibraries>(*instance, {}, instance.get());
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QVERIFY(run.lines.isEmpty());
}

void GameFileStepsTest::unzipsNatives_data()
{
    QTest::addColumn<QList<ArchiveFixtures::Entry>>("entries");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QStringList>("written"); // empty: refused
    const QList<ArchiveFixtures::Entry> macLibraries{fileEntry("liblwjgl.jnilib", "a"), fileEntry("libopenal.JNILIB", "b"),
                                                     fileEntry("sub/libx.so", "c")};
    // Only the lower-case ending .jnilib is turned into .dylib. "libopenal.JNILIB" keeps its name,
    // and files in subfolders keep their folder.
    QTest::newRow("Java 8 and later")
        << macLibraries << true << QStringList{"liblwjgl.dylib", "libopenal.JNILIB", "sub/libx.so"};
    QTest::newRow("Java 7") << macLibraries << false << QStringList{"liblwjgl.jnilib", "libopenal.JNILIB", "sub/libx.so"};
    // The harmless ok.so comes first, so this row also shows that files unpacked before the bad
    // entry don't stay behind.
    QTest::newRow("climbing out") << QList{fileEntry("ok.so", "a"), fileEntry("../escaped.so", "b")} << true
                                  << QStringList();
    // This path would end up inside the target as inner.so, yet it is refused: a ".." in the name
    // is enough, wherever it leads.
    QTest::newRow("climbing inside") << QList{fileEntry("sub/../inner.so", "b")} << true << QStringList();
    QTest::newRow("absolute") << QList{fileEntry("/tmp/escaped.so", "b")} << true << QStringList();
    QTest::newRow("symbolic link") << QList{ArchiveFixtures::symlinkEntry("link.so", "ok.so")} << true << QStringList();
    // The link points to a file of the same archive and is still refused.
    QTest::newRow("hard link") << QList{fileEntry("ok.so", "a"), ArchiveFixtures::hardlinkEntry("hard.so", "ok.so")}
                               << true << QStringList();
}

void GameFileStepsTest::unzipsNatives()
{
    QFETCH(QList<ArchiveFixtures::Entry>, entries);
    QFETCH(bool, rename);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString archive = dir.filePath("natives.jar");
    // Archives with link entries are made as pax, the others as zip like a real jar. Both are
    // named natives.jar, so the name doesn't tell them apart.
    const bool links = std::any_of(entries.cbegin(), entries.cend(), [](const ArchiveFixtures::Entry &entry) {
        return entry.kind != ArchiveFixtures::Kind::File;
    });
    QVERIFY(ArchiveFixtures::makeArchive(archive, entries, links ? "pax" : "zip"));
    // The target lies two levels down in the temporary folder. An entry "../escaped.so" would land
    // in inst/, where the listing below still finds it.
    const QString natives = dir.filePath("inst/natives");

    const auto unpacked = Natives::unzipNatives(archive, natives, rename);
    QCOMPARE(bool(unpacked), !written.isEmpty());
    // The whole temporary folder is listed, not just the target, so that files written beside the
    // target are noticed.
    QStringList files = TestFiles::filesBelow(dir.path());
    files.removeAll(QStringLiteral("natives.jar"));
    if (written.isEmpty()) {
        // Nothing of a refused archive stays, and nothing is written outside.
        QVERIFY2(files.isEmpty(), qPrintable(files.join(',')));
        return;
    }
    // Paths are made relative to the target: "inst/natives/sub/libx.so" becomes "sub/libx.so". A
    // file outside the target would begin with "../" and fail the comparison.
    for (QString &file : files)
        file = QDir(natives).relativeFilePath(dir.filePath(file));
    // The expected lists are written in sorted order, so a new row has to keep to that.
    files.sort();
    QCOMPARE(files, written);
}

void GameFileStepsTest::extractsNativesForLaunchAndRemovesThem()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({{"libraries", QJsonArray{nativeLibrary}}});
    QVERIFY2(instance, qPrintable(env.error()));
    QVERIFY(makeJar(env.dataPath(nativeJar), {fileEntry("liblwjgl.jnilib", "native")}));
    // Version 17 falls under "Java 8 and later", so the probe has to look for liblwjgl.dylib
    // although the archive holds liblwjgl.jnilib.
    instance->settingsObject()->setValue("JavaVersion", "17.0.8");

    QByteArray seen;
    const LaunchRun run = launchWith<ExtractNatives>(
        *instance, [&] { seen = TestFiles::read(instance->nativesFolder() + "/liblwjgl.dylib"); });
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QCOMPARE(seen, QByteArray("native"));
    QVERIFY(!QFileInfo::exists(instance->nativesFolder()));
}

void GameFileStepsTest::failsOnHostileNativesNamingArchive()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({{"libraries", QJsonArray{nativeLibrary}}});
    QVERIFY2(instance, qPrintable(env.error()));
    // The failure text names the archive by its absolute path, so the expected prefix needs that
    // form too.
    const QString archive = QFileInfo(env.dataPath(nativeJar)).absoluteFilePath();
    QVERIFY(makeJar(archive, {fileEntry("../../escaped.so", "evil")}));

    const LaunchRun run = launchWith<ExtractNatives>(*instance);
    QVERIFY(!run.succeeded);
    const QString prefix = "Couldn't extract native jar '" + archive + "' to destination '" + instance->nativesFolder() + "': ";
    // Only the start is compared; the detail of what was wrong with the archive follows the colon.
    QVERIFY2(run.reason.startsWith(prefix), qPrintable(run.reason));
    QCOMPARE(run.lines.size(), 1);
    QVERIFY(run.lines.first().startsWith(level(MessageLevel::Fatal, prefix)));
    // The entry climbs two folders up from the natives folder, so both the instance's own folder
    // and the one holding the instances are checked.
    QVERIFY(!QFileInfo::exists(env.instanceRoot() + "/escaped.so"));
    QVERIFY(!QFileInfo::exists(env.dataPath("instances/escaped.so")));
}

void GameFileStepsTest::buildsModdedJarForLaunchAndRemovesIt()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // The hint "local" makes the instance's jar mods folder the place of this file, not the shared
    // libraries. That is why the mod is written to jarModsFolder() below.
    const QJsonObject game{{"mainJar", library("com.mojang:minecraft:1.5.2:client")},
                           {"jarMods", QJsonArray{QJsonObject{{"name", "org.example:jarmod:1.0"}, {"ZLR-hint", "local"}}}}};
    auto instance = env.openGame(game);
    QVERIFY2(instance, qPrintable(env.error()));
    // Each entry stands for one case: a.class is also in the mod, b.class is only here, and the
    // manifest belongs to the signed original.
    QVERIFY(makeJar(env.dataPath(gameJar), {fileEntry("a.class", "original"), fileEntry("b.class", "kept"),
                                                                  fileEntry("META-INF/MANIFEST.MF", "signed")}));
    QVERIFY(makeJar(instance->jarModsFolder() + "/jarmod-1.0.jar",
                                         {fileEntry("a.class", "modded"), fileEntry("new.class", "added")}));

    const QString jar = instance->gameFolder() + "/bin/minecraft.jar";
    QMap<QString, QByteArray> entries;
    // The jar is read by the probe because it is gone once the launch has ended.
    const LaunchRun run = launchWith<ModMinecraftJar>(*instance, [&] { entries = ArchiveFixtures::readArchive(jar); });
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    // The mod's a.class wins over the original, and classes found on one side only are kept.
    // META-INF is left out, since Java refuses classes that no longer match a jar's signature.
    const QMap<QString, QByteArray> expected{{"a.class", "modded"}, {"b.class", "kept"}, {"new.class", "added"}};
    QCOMPARE(entries, expected);
    QVERIFY(!QFileInfo::exists(jar));
}

void GameFileStepsTest::passesWithoutJarModsAndRemovesLeftovers()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({{"mainJar", library("com.mojang:minecraft:1.5.2:client")}});
    QVERIFY2(instance, qPrintable(env.error()));
    const QString jar = instance->gameFolder() + "/bin/minecraft.jar";
    // The game has neither jar mods nor native libraries, so whatever is found in these two places
    // can only come from an earlier launch.
    QVERIFY(TestFiles::write(jar, "left from a crash"));
    QVERIFY(TestFiles::write(instance->nativesFolder() + "/old.so", "left"));

    bool jarDuringLaunch = false;
    LaunchRun run = launchWith<ModMinecraftJar>(*instance, [&] { jarDuringLaunch = QFileInfo::exists(jar); });
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QVERIFY(jarDuringLaunch); // nothing was built or removed before the game
    QVERIFY(!QFileInfo::exists(jar));

    // The same holds for natives: with nothing to extract, the step still removes the old folder
    // at the end.
    run = launchWith<ExtractNatives>(*instance);
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QVERIFY(!QFileInfo::exists(instance->nativesFolder()));
}

void GameFileStepsTest::jarModsWithoutMainJarFail()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QJsonObject game{{"jarMods", QJsonArray{QJsonObject{{"name", "org.example:jarmod:1.0"}, {"ZLR-hint", "local"}}}}};
    auto instance = env.openGame(game);
    QVERIFY2(instance, qPrintable(env.error()));
    // The mod itself is in place, so the failure can only come from the game having no main jar.
    QVERIFY(makeJar(instance->jarModsFolder() + "/jarmod-1.0.jar", {fileEntry("a.class", "modded")}));
    const LaunchRun run = launchWith<ModMinecraftJar>(*instance);
    QVERIFY(!run.succeeded);
    QVERIFY2(run.reason.startsWith("Failed to create the custom Minecraft jar file: "), qPrintable(run.reason));
    // A failed build must not leave a partial jar that a later launch could pick up.
    QVERIFY(!QFileInfo::exists(instance->gameFolder() + "/bin/minecraft.jar"));
}

void GameFileStepsTest::reconstructsAssetsOrOnlyLogs()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({{"assets", "pre-1.6"}});
    QVERIFY2(instance, qPrintable(env.error()));

    // No asset index is on the disk yet. The step logs that as an error, but the launch goes on.
    LaunchRun run = launchWith<ReconstructAssets>(*instance);
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QCOMPARE(run.lines, QStringList{level(MessageLevel::Error, "Failed to reconstruct Minecraft assets.")});

    const QString hash = GameFilesFixture::sha1("sound");
    // Objects are stored by their SHA-1, in a folder named after its first two digits.
    QVERIFY(TestFiles::write(env.dataPath("assets/objects/" + hash.left(2) + '/' + hash), "sound"));
    // With map_to_resources set, the step puts each object under its readable name in the game's
    // resources folder, so "sound/a.ogg" ends up as resources/sound/a.ogg. The size 5 is the
    // length of "sound".
    QVERIFY(TestFiles::write(env.dataPath("assets/indexes/pre-1.6.json"),
                             "{\"map_to_resources\":true,\"objects\":{\"sound/a.ogg\":{\"hash\":\"" + hash.toLatin1() +
                                 "\",\"size\":5}}}"));
    run = launchWith<ReconstructAssets>(*instance);
    QVERIFY2(run.succeeded, qPrintable(run.reason));
    QVERIFY(run.lines.isEmpty());
    QCOMPARE(TestFiles::read(instance->gameFolder() + "/resources/sound/a.ogg"), QByteArray("sound"));
}

QTEST_GUILESS_MAIN(GameFileStepsTest)
#include "GameFileStepsTest.moc"
