/*
 * Runs LibrariesTask on games described as JSON and checks which files it fetches, when it fails
 * and with what reason. A test makes a GameFilesFixture, serves files from it, opens an instance
 * from the JSON and runs the task to its end. The fixture has to come first, because the library
 * URLs are built from its server. The outcome is read from the failure reason, the files below the
 * data folder and the server's request count. The last test instead aborts three kinds of update
 * task before they start.
 */
#include "minecraft/update/LibrariesTask.h"

#include "minecraft/update/AssetUpdateTask.h"
#include "minecraft/update/LegacyFMLLibrariesTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/update/GameFilesFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <QJsonObject>

namespace {

// A library of the small Maven tree below "/maven/", with a checksum in its download record.
QJsonObject checkedLibrary(GameFilesFixture &env, const QString &name, const QString &path, const QString &sha1)
{
    // The size is fixed, so content served for such a library has to be four bytes long, as
    // "good", "game" and "evil" are. In the mismatch test this leaves the checksum as the one
    // value that disagrees.
    return {{"name", name},
            {"downloads", QJsonObject{{"artifact", QJsonObject{{"path", path},
                                                               {"url", env.serverUrl("/maven/" + path)},
                                                               {"sha1", sha1},
                                                               {"size", 4}}}}}};
}

// A library fetched by its coordinate from the tree, without a checksum.
QJsonObject repositoryLibrary(GameFilesFixture &env, const QString &name)
{
    // The URL is the root of the tree, and the task works out the rest from the name:
    // org.example:plain:2.0 becomes org/example/plain/2.0/plain-2.0.jar.
    return {{"name", name}, {"url", env.serverUrl("/maven/")}};
}

QJsonObject localLibrary(const QString &name)
{
    // With no URL, the file has to be in the instance already. It is looked up by artifact and
    // version without the group: org.example:own:1.0 is own-1.0.jar.
    return {{"name", name}, {"ZLR-hint", "local"}};
}

} // namespace

class LibrariesTaskTest : public QObject {
    Q_OBJECT

private slots:
    void fetchesLibrariesOnceIntoCache();
    void failsOnChecksumMismatch();
    void listsMissingLocalFilesTogether();
    void failsWithoutMainJar();
    void refusesUnsafeDownload();
    void updateTaskAbortedBeforeStartOnlyWarns_data();
    void updateTaskAbortedBeforeStartOnlyWarns();
};

void LibrariesTaskTest::fetchesLibrariesOnceIntoCache()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QString goodSha1 = env.serve("/maven/org/example/good/1.0/good-1.0.jar", "good");
    env.serve("/maven/org/example/plain/2.0/plain-2.0.jar", "plain");
    const QString gameSha1 = env.serve("/maven/com/mojang/minecraft/1.5.2/minecraft-1.5.2-client.jar", "game");
    env.serve("/maven/org/example/agent/1.0/agent-1.0.jar", "agent");
    // The local library must be in place before the run, or the task fails as in
    // listsMissingLocalFilesTogether().
    QVERIFY(TestFiles::write(env.instanceRoot() + "/libraries/own-1.0.jar", "own"));
    const QJsonObject game{
        {"libraries", QJsonArray{checkedLibrary(env, "org.example:good:1.0", "org/example/good/1.0/good-1.0.jar", goodSha1),
                                 repositoryLibrary(env, "org.example:plain:2.0"),
                                 localLibrary("org.example:own:1.0")}},
        {"mainJar", checkedLibrary(env, "com.mojang:minecraft:1.5.2:client",
                                   "com/mojang/minecraft/1.5.2/minecraft-1.5.2-client.jar", gameSha1)},
    };
    // The agent comes from a patch beside the game, so the run also shows that agents added by
    // another component are fetched.
    const QJsonObject agentPatch{{"uid", "org.example.agent"}, {"version", "1.0"},
                                 {"+agents", QJsonArray{repositoryLibrary(env, "org.example:agent:1.0")}}};
    auto instance = env.openGame(game, {agentPatch});
    QVERIFY2(instance, qPrintable(env.error()));

    QString reason;
    QVERIFY2(MetaTestEnvironment::run(makeShared<LibrariesTask>(instance.get()), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.dataPath("libraries/org/example/good/1.0/good-1.0.jar")), QByteArray("good"));
    QCOMPARE(TestFiles::read(env.dataPath("libraries/org/example/plain/2.0/plain-2.0.jar")), QByteArray("plain"));
    QCOMPARE(TestFiles::read(env.dataPath("libraries/org/example/agent/1.0/agent-1.0.jar")), QByteArray("agent"));
    QCOMPARE(TestFiles::read(env.dataPath("libraries/com/mojang/minecraft/1.5.2/minecraft-1.5.2-client.jar")),
             QByteArray("game"));
    // One request each for good, plain, the client jar and the agent; the local library causes
    // none.
    QCOMPARE(env.server().requests().size(), 4);

    // Everything is cached and unchanged: no request at all.
    QVERIFY2(MetaTestEnvironment::run(makeShared<LibrariesTask>(instance.get()), &reason), qPrintable(reason));
    // The count is a running total, so 4 again means the second run added nothing, even for the
    // libraries without a checksum.
    QCOMPARE(env.server().requests().size(), 4);
}

void LibrariesTaskTest::failsOnChecksumMismatch()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // The record below expects the checksum of "good", while the server hands out "evil" with the
    // same length.
    env.serve("/maven/org/example/bad/1.0/bad-1.0.jar", "evil");
    const QString gameSha1 = env.serve("/maven/game.jar", "game");
    const QJsonObject game{
        {"libraries", QJsonArray{checkedLibrary(env, "org.example:bad:1.0", "org/example/bad/1.0/bad-1.0.jar",
                                                GameFilesFixture::sha1("good"))}},
        {"mainJar", checkedLibrary(env, "com.mojang:minecraft:1.5.2:client", "game.jar", gameSha1)},
    };
    auto instance = env.openGame(game);
    QVERIFY2(instance, qPrintable(env.error()));
    // Kept in a variable so that the recorder can be attached before the run and sees its events
    // from the start.
    auto task = makeShared<LibrariesTask>(instance.get());
    TaskEndRecorder recorder(task.get());
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(task, &reason));
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
    QVERIFY2(reason.startsWith("Game update failed: it was impossible to fetch the required libraries.\nReason:\n"),
             qPrintable(reason));
    // A rejected file must not stay at its cache path, where a later run could take it for the
    // library.
    QVERIFY(!QFileInfo::exists(env.dataPath("libraries/org/example/bad/1.0/bad-1.0.jar")));
}

void LibrariesTaskTest::listsMissingLocalFilesTogether()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(TestFiles::write(env.instanceRoot() + "/libraries/present-1.0.jar", "here"));
    // One local library is present, one is absent and the jar mod is absent, so the two missing
    // files come from different lists and belong to different folders.
    const QJsonObject game{
        {"libraries", QJsonArray{localLibrary("org.example:present:1.0"), localLibrary("org.example:absent:1.0")}},
        {"mainJar", repositoryLibrary(env, "com.mojang:minecraft:1.5.2:client")},
        {"jarMods", QJsonArray{localLibrary("org.example:jarmod:1.0")}},
    };
    auto instance = env.openGame(game);
    QVERIFY2(instance, qPrintable(env.error()));
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(makeShared<LibrariesTask>(instance.get()), &reason));
    // The libraries come before the jar mods, and a blank line ends the list. As absent-1.0.jar
    // follows the heading directly, this also shows that the present file is not reported.
    const QString expected = "Some artifacts marked as 'local' are missing their files:\n" + instance->librariesFolder() +
                             "/absent-1.0.jar\n" + instance->jarModsFolder() + "/jarmod-1.0.jar\n\n";
    QVERIFY2(reason.startsWith(expected), qPrintable(reason));
    QCOMPARE(env.server().requests().size(), 0);
}

void LibrariesTaskTest::failsWithoutMainJar()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // This library could be fetched, so the request count of 0 shows that the task stops before
    // downloading anything.
    env.serve("/maven/org/example/plain/2.0/plain-2.0.jar", "plain");
    auto instance = env.openGame({{"libraries", QJsonArray{repositoryLibrary(env, "org.example:plain:2.0")}}});
    QVERIFY2(instance, qPrintable(env.error()));
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(makeShared<LibrariesTask>(instance.get()), &reason));
    QCOMPARE(reason, QStringLiteral("Null jar is specified in the metadata, aborting."));
    QCOMPARE(env.server().requests().size(), 0);
}

void LibrariesTaskTest::refusesUnsafeDownload()
{
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // The artifact is merely called "local": without the "ZLR-hint" it is not a local library, and
    // what gets it refused is its file URL.
    const QJsonObject game{
        {"libraries", QJsonArray{QJsonObject{{"name", "org.example:local:1.0"}, {"ZLR-absoluteUrl", "file:///etc/passwd"}}}},
        {"mainJar", repositoryLibrary(env, "com.mojang:minecraft:1.5.2:client")},
    };
    auto instance = env.openGame(game);
    QVERIFY2(instance, qPrintable(env.error()));
    QString reason;
    QVERIFY(!MetaTestEnvironment::run(makeShared<LibrariesTask>(instance.get()), &reason));
    QVERIFY2(reason.startsWith("Game update failed: some libraries cannot be fetched safely:\n"), qPrintable(reason));
    QVERIFY2(reason.contains("org.example:local:1.0"), qPrintable(reason));
    QCOMPARE(env.server().requests().size(), 0);
}

void LibrariesTaskTest::updateTaskAbortedBeforeStartOnlyWarns_data()
{
    // The class name serves twice: it picks the task to build and completes the warning text
    // expected from it.
    QTest::addColumn<QString>("task");
    QTest::newRow("libraries") << "LibrariesTask";
    QTest::newRow("legacy FML libraries") << "LegacyFMLLibrariesTask";
    QTest::newRow("assets") << "AssetUpdateTask";
}

void LibrariesTaskTest::updateTaskAbortedBeforeStartOnlyWarns()
{
    QFETCH(QString, task);
    GameFilesFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openGame({});
    QVERIFY2(instance, qPrintable(env.error()));
    Task::Ptr updateTask;
    if (task == "LibrariesTask")
        updateTask = makeShared<LibrariesTask>(instance.get());
    else if (task == "LegacyFMLLibrariesTask")
        updateTask = makeShared<LegacyFMLLibrariesTask>(instance.get());
    else
        updateTask = makeShared<AssetUpdateTask>(instance.get());
    TaskEndRecorder recorder(updateTask.get());
    // Has to be set before abort(). Qt Test also fails the test when an announced message never
    // arrives, so this line checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Prematurely aborted " + task));
    // Aborting an idle task succeeds, yet it sends no end event and leaves the state at Idle.
    QVERIFY(updateTask->abort());
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(updateTask->runState(), Task::RunState::Idle);
}

QTEST_GUILESS_MAIN(LibrariesTaskTest)
#include "LibrariesTaskTest.moc"
