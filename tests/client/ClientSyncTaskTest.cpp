/*
 * Runs the synchronisation tasks that ClientManager hands out and checks which game files they
 * write, keep or refuse. The link between runs is .veltrane/state.json, which names the installed
 * files and their digests and so decides what a later run may delete. Other tests hold a download
 * at the server to look at a run midway: the instance is busy, and a second run waits its turn.
 * The last one aborts a run while a large file is in place.
 */
#include "client/ClientSyncTask.h"

#include "client/ClientManager.h"
#include "tests/client/ClientFixture.h"
#include "tests/common/TaskEndRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

// Makes an entry that is copied from the data folder's "client" folder instead of downloaded, with
// "source" relative to that folder. Leaving out the digest changes the rule for a file already
// there: its presence is then enough.
QJsonObject bundled(const QString &path, const QString &source, const QByteArray &sha256 = {})
{
    QJsonObject entry{{"path", path}, {"source", source}};
    if (!sha256.isEmpty())
        entry.insert("sha256", QString::fromLatin1(sha256));
    return entry;
}

// A manifest of one client file whose download is held until the server releases it.
void serveStalledClientJar(ClientFixture &env)
{
    const QByteArray jar = ClientFixture::jar("client");
    env.server().on("/client.jar", TestHttpReply::ok(jar).stalled());
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel(
        {ClientFixture::file("mods/client.jar", env.server().url("/client.jar").toString(), ClientFixture::sha256(jar))})}));
}

// The true forces the run, which makes it a repair: it asks the server for the manifest again,
// where ensureManaged accepts one fetched a moment ago.
Task::Ptr repair(BaseInstance *instance)
{
    return ClientManager::syncClientFiles(instance, true);
}

} // namespace

class ClientSyncTaskTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row. The fetched manifest
    // outlives a fixture, so without this a test could see the manifest of the one before it.
    void init() { ClientManager::forgetFetchedManifest(); }

    void neverRemovesFileItDidNotWrite();
    void refusesEntryNamingFolder_data();
    void refusesEntryNamingFolder();
    void staleAliasOfInstalledFileStays_data();
    void staleAliasOfInstalledFileStays();
    void manyEntriesEndingAtOnce();
    void holdsInstanceBusy();
    void syncsOfOneInstanceTakeTurns();
    void launchCheckAfterPlayFetchesManifestOnce();
    void stateFileProblemsFailTheSync_data();
    void stateFileProblemsFailTheSync();
    void abortDoesNotWaitForHashing();
};

// A file the user had where a bundled entry without a digest goes counts as in place, but it
// stays the user's: when a later release drops the entry, it is not deleted.
void ClientSyncTaskTest::neverRemovesFileItDidNotWrite()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(TestFiles::write(env.gamePath("mods/a.jar"), "the user's own"));
    QVERIFY(TestFiles::write(env.dataFolder() + "/client/a.jar", ClientFixture::jar("a")));
    // The entry has no digest, so the user's file satisfies it even though its bytes differ from
    // the bundled jar.
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({bundled("mods/a.jar", "a.jar")})})));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath("mods/a.jar")), QByteArray("the user's own"));

    // The entry is now gone from the manifest. Had the first run recorded the user's file as its
    // own, this second run would take it for a stale one and delete it.
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({})})));
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath("mods/a.jar")), QByteArray("the user's own"));
}

void ClientSyncTaskTest::refusesEntryNamingFolder_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("update") << false;
    QTest::newRow("repair") << true;
}

void ClientSyncTaskTest::refusesEntryNamingFolder()
{
    QFETCH(bool, force);
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(TestFiles::write(env.gamePath("saves/world/level.dat"), "world"));
    QVERIFY(TestFiles::write(env.dataFolder() + "/client/a.jar", ClientFixture::jar("a")));
    // The entry's path is that of an existing folder with a world in it, so installing the jar
    // there would cost the user the whole folder.
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({bundled("saves", "a.jar")})})));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY(!ClientFixture::run(ClientManager::syncClientFiles(instance.get(), force), &reason));
    QVERIFY2(reason.contains(QFileInfo(env.gamePath("saves")).absoluteFilePath()), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath("saves/world/level.dat")), QByteArray("world"));
    // Moving the folder aside to make room counts as damage too, so no backup of it may appear.
    QVERIFY(!QFileInfo::exists(env.gamePath("saves.bak")));
}

void ClientSyncTaskTest::staleAliasOfInstalledFileStays_data()
{
    QTest::addColumn<QString>("recorded"); // how the previous state names the file
    // Each of these spellings comes down to resourcepacks/a.jar, the path used in the manifest.
    QTest::newRow("backslash") << "resourcepacks\\a.jar";
    QTest::newRow("dot part") << "resourcepacks/./a.jar";
    QTest::newRow("doubled separator") << "resourcepacks//a.jar";
}

// The previous state names the file this run installs by another spelling: it is not stale.
void ClientSyncTaskTest::staleAliasOfInstalledFileStays()
{
    QFETCH(QString, recorded);
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("a");
    // The state lists the paths in "files" and maps the same spellings to digests in "sha256". The
    // digest recorded here is that of the jar itself, so a plain text comparison of the paths
    // would make the file look like an unchanged leftover of an earlier run.
    const QJsonObject state{{"files", QJsonArray{recorded}},
                            {"sha256", QJsonObject{{recorded, QString::fromLatin1(ClientFixture::sha256(jar))}}}};
    QVERIFY(TestFiles::write(env.gamePath(".veltrane/state.json"), QJsonDocument(state).toJson()));
    QVERIFY(TestFiles::write(env.dataFolder() + "/client/a.jar", jar));
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest(
        {ClientFixture::channel({bundled("resourcepacks/a.jar", "a.jar", ClientFixture::sha256(jar))})})));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath("resourcepacks/a.jar")), jar);
    // The new state holds the manifest's spelling alone, so the old alias does not pass on to
    // later runs.
    QCOMPARE(ClientManager::readState(instance.get()).value("files").toArray(), QJsonArray{"resourcepacks/a.jar"});
}

// Entries that end without waiting for anything follow one another in a loop: a manifest of
// this many would otherwise exhaust the stack.
void ClientSyncTaskTest::manyEntriesEndingAtOnce()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QJsonArray files;
    // These entries have neither a url nor a source. Being optional, they are passed over at once
    // and do not fail the run, which is what makes 20000 of them end back to back.
    for (int i = 0; i < 20000; ++i)
        files.append(QJsonObject{{"path", QStringLiteral("config/none/%1.json").arg(i)}, {"required", false}});
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel(files)})));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    // An entry that was passed over put nothing in place, so it must not be recorded as installed.
    QCOMPARE(ClientManager::readState(instance.get()).value("files").toArray(), QJsonArray());
}

// Like a launch, a synchronisation keeps the instance from being deleted under it.
void ClientSyncTaskTest::holdsInstanceBusy()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    serveStalledClientJar(env);
    auto instance = env.openInstance();

    Task::Ptr task = repair(instance.get());
    TaskEndRecorder recorder(task.get());
    task->start();
    // Once the request has reached the server, the run is known to be in the middle of its
    // download, and it stays there until the reply is released.
    QTRY_COMPARE(env.server().hits("/client.jar"), 1);
    QVERIFY(instance->isBusy());
    env.server().releaseStalled();
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
    // The hold on the instance has to be given back at the end, or the instance could not be
    // deleted afterwards.
    QVERIFY(!instance->isBusy());
}

// The launch's check waits for a running repair instead of writing the same files beside it;
// then it finds them in place.
void ClientSyncTaskTest::syncsOfOneInstanceTakeTurns()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    serveStalledClientJar(env);
    auto instance = env.openInstance();
    // ensureManaged is the check for managed instances, so the flag is set here; the repair runs
    // without it, as in the test above.
    instance->settingsObject()->setValue("VeltraneManaged", true);

    Task::Ptr first = repair(instance.get());
    Task::Ptr second = ClientManager::ensureManaged(instance.get());
    TaskEndRecorder firstEnd(first.get());
    TaskEndRecorder secondEnd(second.get());
    first->start();
    // The second run starts only after the first has its request out, so it is certain which of
    // the two has to wait.
    QTRY_COMPARE(env.server().hits("/client.jar"), 1);
    second->start();
    // Time for a second download to begin, were the check not waiting.
    QVERIFY(!QTest::qWaitFor([&env] { return env.server().hits("/client.jar") > 1; }, 500));
    QVERIFY(!secondEnd.ended());
    env.server().releaseStalled();
    QTRY_VERIFY(firstEnd.ended() && secondEnd.ended());
    QCOMPARE(firstEnd.events, TaskEndRecorder::endedWith("succeeded"));
    QCOMPARE(secondEnd.events, TaskEndRecorder::endedWith("succeeded"));
    // Still one transfer after both runs: the second found a file with the right digest and did
    // not fetch it again.
    QCOMPARE(env.server().hits("/client.jar"), 1);
    QVERIFY(!instance->isBusy());
}

// Play checks the files, then the launch checks them again at once: one manifest transfer. A
// repair asks the server anew.
void ClientSyncTaskTest::launchCheckAfterPlayFetchesManifestOnce()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel({})}));
    auto instance = env.openInstance();
    instance->settingsObject()->setValue("VeltraneManaged", true);

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::ensureManaged(instance.get()), &reason), qPrintable(reason));
    QVERIFY2(ClientFixture::run(ClientManager::ensureManaged(instance.get()), &reason), qPrintable(reason));
    // Two checks in a row cost one transfer, because the second uses the manifest the first has
    // just fetched.
    QCOMPARE(env.server().hits("/manifest.json"), 1);
    QVERIFY2(ClientFixture::run(repair(instance.get()), &reason), qPrintable(reason));
    QCOMPARE(env.server().hits("/manifest.json"), 2);
}

void ClientSyncTaskTest::stateFileProblemsFailTheSync_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("reason");
    // The first row is a plain write failure, while the links are refused as such. That holds even
    // for a link that stays inside the game folder, since writing through it would overwrite
    // another of the user's files.
    QTest::newRow("state folder is a file") << "folder is a file" << "Could not save the Veltrane client state";
    QTest::newRow("state folder links outside") << "folder link" << "Refusing the Veltrane client state";
    QTest::newRow("state file links outside") << "file link" << "Refusing the Veltrane client state";
    QTest::newRow("state file links inside") << "inside link" << "Refusing the Veltrane client state";
}

// The state decides what later runs delete: a run that cannot record it did not succeed, and
// it is never written or read through a link.
void ClientSyncTaskTest::stateFileProblemsFailTheSync()
{
    QFETCH(QString, problem);
    QFETCH(QString, reason);
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QTemporaryDir outside;
    // Made for all rows, though two of them remove it again to put a file or a link in its place;
    // rmdir works there because the folder is still empty.
    QVERIFY(QDir().mkpath(env.gamePath(".veltrane")));
    if (problem == "folder is a file") {
        QVERIFY(QDir().rmdir(env.gamePath(".veltrane")));
        QVERIFY(TestFiles::write(env.gamePath(".veltrane"), "not a folder"));
    } else if (problem == "folder link") {
        QVERIFY(QDir().rmdir(env.gamePath(".veltrane")));
        QVERIFY(QFile::link(outside.path(), env.gamePath(".veltrane")));
    } else if (problem == "file link") {
        QVERIFY(TestFiles::write(outside.filePath("state.json"), "{}"));
        QVERIFY(QFile::link(outside.filePath("state.json"), env.gamePath(".veltrane/state.json")));
    } else {
        // The link's target is valid JSON, so the run cannot fail for unreadable content and has
        // to refuse the link itself.
        QVERIFY(TestFiles::write(env.gamePath("options.txt"), "{}"));
        QVERIFY(QFile::link(env.gamePath("options.txt"), env.gamePath(".veltrane/state.json")));
    }
    // The channel has no files, so nothing but the state can make this run fail.
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({})})));
    auto instance = env.openInstance();

    QString failure;
    QVERIFY(!ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &failure));
    QVERIFY2(failure.startsWith(reason), qPrintable(failure));
    // The outside folder must be as the test left it: it holds state.json where the test put one
    // there, and is empty in the other rows, above all when .veltrane itself links to it.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             problem == "file link" ? QStringList{"state.json"} : QStringList());
    if (problem == "file link")
        QCOMPARE(TestFiles::read(outside.filePath("state.json")), QByteArray("{}"));
    if (problem == "inside link")
        QCOMPARE(TestFiles::read(env.gamePath("options.txt")), QByteArray("{}"));
}

// Hashing what is in place runs on a worker; an abort leaves it a flag and returns.
void ClientSyncTaskTest::abortDoesNotWaitForHashing()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("a");
    QVERIFY(TestFiles::write(env.dataFolder() + "/client/a.jar", jar));
    QVERIFY(TestFiles::write(env.gamePath("mods/a.jar"), QByteArray()));
    QFile big(env.gamePath("mods/a.jar"));
    // 4 GiB is 4294967296 bytes, more than a 32-bit int can hold; the cast on the first factor
    // makes the whole product 64-bit.
    QVERIFY(big.resize(qint64(4) * 1024 * 1024 * 1024)); // sparse: large to read, nothing on disk
    // The entry carries a digest, so presence is not enough here and the large file has to be read
    // to compare it.
    QVERIFY(env.writeLocalManifest(
        ClientFixture::manifest({ClientFixture::channel({bundled("mods/a.jar", "a.jar", ClientFixture::sha256(jar))})})));
    auto instance = env.openInstance();

    Task::Ptr task = ClientManager::syncClientFiles(instance.get(), false);
    TaskEndRecorder recorder(task.get());
    task->start();
    QElapsedTimer timer;
    timer.start();
    // Called right after start() with no event loop in between; the time taken by this call must
    // not depend on the size of the file.
    QVERIFY(task->abort());
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    // abort() may return before the task has ended, so the end is awaited here, and it has to be
    // reported as aborted and not as a failure.
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
}

QTEST_GUILESS_MAIN(ClientSyncTaskTest)
#include "ClientSyncTaskTest.moc"
