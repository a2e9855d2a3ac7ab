/*
 * Checks that the libraries old Forge versions need end up in the game's lib folder, and that
 * nothing is fetched when they are not needed. The task takes a table of file names and SHA-1
 * digests by game version; most tests pass a small one of their own, the last uses the built-in
 * one. Files come from the loopback server of a GameFilesFixture, go through the download cache
 * and are copied into lib.
 */
#include "minecraft/update/LegacyFMLLibrariesTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/update/GameFilesFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <QJsonObject>

namespace {

// Holds what makes the task act: the Forge uid together with the legacyFML trait. The tests below
// take one of them away at a time.
const QJsonObject forge{{"uid", "net.minecraftforge"}, {"version", "7.8.1"}, {"+traits", QJsonArray{"legacyFML"}}};

// Game version to pairs of file name and digest, with contents short enough to serve from a test.
const LegacyFMLLibrariesTask::Table smallTable{
    {"1.5.2", {{"argo.jar", GameFilesFixture::sha1("argo")}, {"deobf.zip", GameFilesFixture::sha1("deobf")}}}};

} // namespace

class LegacyFMLLibrariesTaskTest : public QObject {
    Q_OBJECT

private slots:
    void fetchesAndCopiesOnlyMissingFiles_data();
    void fetchesAndCopiesOnlyMissingFiles();
    void succeedsAtOnceWhenNotNeeded_data();
    void succeedsAtOnceWhenNotNeeded();
    void asksForEveryFileOfBuiltInTable();
};

void LegacyFMLLibrariesTaskTest::fetchesAndCopiesOnlyMissingFiles_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::newRow("file as listed") << QByteArray("deobf");
    QTest::newRow("file with other content") << QByteArray("tampered");
}

void LegacyFMLLibrariesTaskTest::fetchesAndCopiesOnlyMissingFiles()
{
    QFETCH(QByteArray, served);
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serve("/fmllibs/argo.jar", "argo");
    env.serve("/fmllibs/deobf.zip", served);
    auto instance = env.openGame({{"version", "1.5.2"}}, {forge});
    QVERIFY2(instance, qPrintable(env.error()));
    // A file of that name with content the table does not list. It must count as present, be left
    // alone and not be fetched.
    QVERIFY(TestFiles::write(instance->gameFolder() + "/lib/argo.jar", "mine"));

    QString reason;
    const bool succeeded =
        MetaTestEnvironment::run(makeShared<LegacyFMLLibrariesTask>(instance.get(), smallTable), &reason);
    QCOMPARE(env.server().hits("/fmllibs/argo.jar"), 0);
    QCOMPARE(TestFiles::read(instance->gameFolder() + "/lib/argo.jar"), QByteArray("mine"));
    // The digest of "tampered" is not the one in smallTable, so the task fails, and the file may
    // appear neither in the game folder nor in the cache.
    if (served != "deobf") {
        QVERIFY(!succeeded);
        // The reason begins with the failed URL alone; argo.jar was never requested and so is not
        // listed.
        QVERIFY2(reason.startsWith("Failed to download the following files:\n" + env.serverUrl("/fmllibs/deobf.zip") +
                                   "\n\nReason:"),
                 qPrintable(reason));
        QVERIFY(!QFileInfo::exists(instance->gameFolder() + "/lib/deobf.zip"));
        QVERIFY(!QFileInfo::exists(env.dataPath("mods/minecraftforge/libs/deobf.zip")));
        return;
    }
    QVERIFY2(succeeded, qPrintable(reason));
    QCOMPARE(env.server().hits("/fmllibs/deobf.zip"), 1);
    // The file is in both places: the cache keeps the download, and the game folder gets a copy.
    QCOMPARE(TestFiles::read(env.dataPath("mods/minecraftforge/libs/deobf.zip")), QByteArray("deobf"));
    QCOMPARE(TestFiles::read(instance->gameFolder() + "/lib/deobf.zip"), QByteArray("deobf"));

    // Everything is in place now: no download.
    QVERIFY2(MetaTestEnvironment::run(makeShared<LegacyFMLLibrariesTask>(instance.get(), smallTable), &reason),
             qPrintable(reason));
    // Counts both runs: the one request is that for deobf.zip in the first.
    QCOMPARE(env.server().requests().size(), 1);
}

// The task needs a game version found in the table and a Forge component that itself has the
// trait. Each row misses exactly one of these.
void LegacyFMLLibrariesTaskTest::succeedsAtOnceWhenNotNeeded_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QJsonObject>("loader");
    QJsonObject withoutTrait = forge;
    withoutTrait.remove("+traits");
    // The trait is there, but on a component with another uid, which must not count.
    QJsonObject traitElsewhere{{"uid", "org.example.other"}, {"version", "1"}, {"+traits", QJsonArray{"legacyFML"}}};
    QTest::newRow("version not in table") << "1.6.4" << forge;
    QTest::newRow("no legacyFML trait") << "1.5.2" << withoutTrait;
    QTest::newRow("no Forge component") << "1.5.2" << traitElsewhere;
}

void LegacyFMLLibrariesTaskTest::succeedsAtOnceWhenNotNeeded()
{
    QFETCH(QString, version);
    QFETCH(QJsonObject, loader);
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({{"version", version}}, {loader});
    QVERIFY2(instance, qPrintable(env.error()));
    auto task = makeShared<LegacyFMLLibrariesTask>(instance.get(), smallTable);
    TaskEndRecorder recorder(task.get());
    task->start();
    // Read right after start(), with no event loop in between: the task has to succeed within that
    // call.
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
    QCOMPARE(env.server().requests().size(), 0);
}

// Passes no table, so the built-in one applies. Its digests cannot be matched with made-up bodies,
// so the test looks at which files are asked for and refused.
void LegacyFMLLibrariesTaskTest::asksForEveryFileOfBuiltInTable()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QStringList files{"argo-small-3.2.jar",     "guava-14.0-rc3.jar",          "asm-all-4.1.jar",
                            "bcprov-jdk15on-148.jar", "deobfuscation_data_1.5.2.zip", "scala-library.jar"};
    for (const QString &file : files)
        env.serve("/fmllibs/" + file, "not the real file");
    auto instance = env.openGame({{"version", "1.5.2"}}, {forge});
    QVERIFY2(instance, qPrintable(env.error()));
    QString reason;
    // Served bodies are not the files the table names: every one is refused.
    QVERIFY(!MetaTestEnvironment::run(makeShared<LegacyFMLLibrariesTask>(instance.get()), &reason));
    for (const QString &file : files) {
        // Only that a file was asked for matters, not how often.
        QVERIFY2(env.server().hits("/fmllibs/" + file) > 0, qPrintable(file));
        // Every failed file has to be named, so one failure must not keep the others out of the
        // reason.
        QVERIFY2(reason.contains(env.serverUrl("/fmllibs/" + file)), qPrintable(reason));
    }
    // With all files refused, not even the empty folder is created.
    QVERIFY(!QFileInfo::exists(instance->gameFolder() + "/lib"));
}

QTEST_GUILESS_MAIN(LegacyFMLLibrariesTaskTest)
#include "LegacyFMLLibrariesTaskTest.moc"
