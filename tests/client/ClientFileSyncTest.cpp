/*
 * Runs the client file sync against a test server and a temporary game folder, and checks what it
 * installs, keeps, removes and refuses. A typical test prepares the folder and the server's
 * replies, publishes a manifest that points at them, opens an instance, runs the task and then
 * compares files, recorded state, failure text and request counts. The state file links one sync
 * to the next: its paths and digests tell files that the sync installed from those the user added
 * or changed. Each sync test builds its own fixture, so the tests share no files or settings.
 */
#include "client/ClientManager.h"

#include "client/ClientSyncTask.h"
#include "tests/client/ClientFixture.h"
#include "tests/common/TaskEndRecorder.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// Relative to the game folder. The same string serves as the manifest path, as the key in the
// state and as a part of failure messages.
const QString clientJar = QStringLiteral("mods/veltrane-client.jar");

// Builds the state an earlier sync would have left: the list of paths, and a digest for each. The
// digests come from the contents passed in, not from the disk, so a test can record one content
// and write another to play a file edited by the user.
QJsonObject stateWith(const QMap<QString, QByteArray> &files)
{
    QJsonArray paths;
    QJsonObject digests;
    for (auto it = files.begin(); it != files.end(); ++it) {
        paths.append(it.key());
        digests.insert(it.key(), QString::fromLatin1(ClientFixture::sha256(it.value())));
    }
    return {{"channel", "stable"}, {"files", paths}, {"sha256", digests}};
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot that bears its name, and runs the tests
// in the order of declaration.
class ClientFileSyncTest : public QObject {
    Q_OBJECT

private slots:
    void judgesRelativePaths_data();
    void judgesRelativePaths();
    void refusesLinkedFolderLeadingOutside();
    void failedFetchLeavesFilesAndState_data();
    void failedFetchLeavesFilesAndState();
    void refusesOversizedManifest();
    void installsThenSkipsUpToDateFile();
    void removesOnlyUnchangedStaleFiles_data();
    void removesOnlyUnchangedStaleFiles();
    void keepsUserFileAsBackup();
    void neverOpensNamedPipes_data();
    void neverOpensNamedPipes();
    void keepsPresentOptionalFileThatFailed();
    void offlineRepairKeepsFiles();
    void readsClientFolderSource_data();
    void readsClientFolderSource();
    void unmanagedInstanceIsLeftAlone();
    void unknownChannelFallsBackToFirst();
    void abortEndsOnce();
};

// What counts is where the path ends up, not whether it contains dots: "a/../b" comes out as "b"
// and stays inside, while "a/../../x" comes out as "../x" and leaves the folder.
void ClientFileSyncTest::judgesRelativePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");

    QTest::newRow("plain") << "config/a.json" << true;
    QTest::newRow("dot part") << "mods/./x.jar" << true;
    QTest::newRow("climbs and returns") << "a/../b" << true;
    // An empty path would name the game folder itself rather than a file in it.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("two dots") << ".." << false;
    QTest::newRow("starts climbing") << "../x" << false;
    QTest::newRow("climbs above once cleaned") << "a/../../x" << false;
    // Backslashes have to count as separators on every platform. Read as plain characters, this
    // would look like one harmless file name.
    QTest::newRow("climbs with backslashes") << "a\\..\\..\\x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("absolute with backslash") << "\\x" << false;
    // Refused on systems without drive letters too, where "C:" could be an ordinary folder name.
    QTest::newRow("drive letter") << "C:/x" << false;
}

void ClientFileSyncTest::judgesRelativePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(ClientManager::isSafeRelativePath(path), safe);
}

// A path can look fine as text and still lead outside through a symbolic link. Here mods is a link
// to another temporary folder, so the jar would land there, and the sync has to look at the
// folders on disk as well.
void ClientFileSyncTest::refusesLinkedFolderLeadingOutside()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QTemporaryDir outside;
    // The game folder has to exist first, because creating a link does not create its parent
    // folders.
    QVERIFY(QDir().mkpath(env.gamePath(QString())));
    QVERIFY(QFile::link(outside.path(), env.gamePath("mods")));
    const QByteArray jar = ClientFixture::jar("client");
    env.server().on("/client.jar", TestHttpReply::ok(jar));
    env.serveManifest(ClientFixture::manifest(
        {ClientFixture::channel({ClientFixture::file(clientJar, env.server().url("/client.jar").toString(),
                                                     ClientFixture::sha256(jar))})}));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY(!ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason));
    QVERIFY2(reason.startsWith("Unsafe Veltrane manifest path: " + clientJar), qPrintable(reason));
    // Looks at the whole folder and not just for the jar, so a partial download left behind the
    // link fails the test too.
    QVERIFY(QDir(outside.path()).isEmpty());
}

// The fault is a key word that the test turns into a server reply or a changed manifest entry. The
// reason needs to be only a part of the message, since the rest may hold addresses that change
// with each run.
void ClientFileSyncTest::failedFetchLeavesFilesAndState_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // a part of the failure

    QTest::newRow("wrong digest") << "digest" << "SHA-256 mismatch for " + clientJar;
    QTest::newRow("not found") << "404" << "Download failed: ";
    QTest::newRow("server error") << "500" << "Download failed: ";
    QTest::newRow("hanging reply") << "hang" << "timed out";
    // The target address belongs to a range reserved for documentation, so no real host would be
    // reached if the redirect were followed.
    QTest::newRow("redirect to plain http") << "redirect" << "Refusing to fetch http://192.0.2.1/client.jar";
    QTest::newRow("ftp address") << "ftp" << "Invalid Veltrane download URL: ftp://";
    QTest::newRow("address without digest") << "nodigest" << "No SHA-256 was supplied for " + clientJar;
}

// Whatever goes wrong with the download, the installed jar and the state must stay byte for byte
// as they were. A new state beside an old jar, or the reverse, would make the next sync misjudge
// the file.
void ClientFileSyncTest::failedFetchLeavesFilesAndState()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // Keeps the wait short in the row whose reply hangs.
    env.global().setValue("RequestTimeout", 1);
    const QByteArray oldJar = ClientFixture::jar("old");
    const QByteArray newJar = ClientFixture::jar("new");
    // The recorded digest matches the jar on disk, so the file counts as installed by the sync and
    // unchanged, and it is due for replacement by the new one.
    const QByteArray state = QJsonDocument(stateWith({{clientJar, oldJar}})).toJson();
    QVERIFY(TestFiles::write(env.gamePath(clientJar), oldJar));
    QVERIFY(TestFiles::write(env.gamePath(".veltrane/state.json"), state));

    TestHttpReply reply = TestHttpReply::ok(newJar);
    // The manifest holds the digest of newJar, so any other content served has to be noticed after
    // the download.
    if (fault == "digest")
        reply = TestHttpReply::ok(ClientFixture::jar("tampered"));
    else if (fault == "404" || fault == "500")
        reply = TestHttpReply::withStatus(fault.toInt());
    else if (fault == "hang")
        reply = TestHttpReply::ok(newJar).stalled();
    else if (fault == "redirect")
        reply = TestHttpReply::redirect("http://192.0.2.1/client.jar");
    env.server().on("/client.jar", reply);
    // For the ftp row only the scheme is changed; the rest of the address stays valid, so the
    // refusal can rest on nothing but the scheme.
    QUrl url = env.server().url("/client.jar");
    if (fault == "ftp")
        url.setScheme("ftp");
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel({ClientFixture::file(
        clientJar, url.toString(), fault == "nodigest" ? QByteArray() : ClientFixture::sha256(newJar))})}));
    auto instance = env.openInstance();

    // Without forcing, a file present whose entry has no digest counts as in place.
    QString failure;
    QVERIFY(!ClientFixture::run(ClientManager::syncClientFiles(instance.get(), fault == "nodigest"), &failure));
    QVERIFY2(failure.contains(reason), qPrintable(failure));
    QCOMPARE(TestFiles::read(env.gamePath(clientJar)), oldJar);
    QCOMPARE(TestFiles::read(env.gamePath(".veltrane/state.json")), state);
    // Both faults can be seen in the manifest alone, so the refusal has to come before any request
    // is sent.
    if (fault == "ftp" || fault == "nodigest")
        QCOMPARE(env.server().hits("/client.jar"), 0);
    env.server().releaseStalled();
}

// The reply is set up never to end, so the sync has to give up by itself instead of reading on and
// filling the memory.
void ClientFileSyncTest::refusesOversizedManifest()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // JSON allows spaces before a value, so the content alone gives no early reason to stop
    // reading.
    env.server().on("/manifest.json", TestHttpReply::ok(QByteArray(64 * 1024, ' ')).endless());
    // The address is set by hand because the reply is not a manifest that the fixture could serve.
    env.global().setValue(QStringLiteral("VeltraneManifestUrl"), env.server().url("/manifest.json").toString());
    auto instance = env.openInstance();

    QString failure;
    QVERIFY(!ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &failure));
    QVERIFY2(failure.startsWith("Download failed: " + env.server().url("/manifest.json").toString()),
             qPrintable(failure));
    // The managed mark must not be set by a sync that failed.
    QVERIFY(!instance->settingsObject()->value("VeltraneManaged").toBool());
}

// Three syncs run in a row, and the request count tells them apart: the first downloads (1), the
// second finds the file up to date (still 1), and the forced third downloads again (2).
void ClientFileSyncTest::installsThenSkipsUpToDateFile()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("client");
    env.server().on("/client.jar", TestHttpReply::ok(jar));
    // The digest is written in capitals with spaces around it. If it were compared as it stands,
    // the first sync would report a mismatch, so it has to be trimmed and compared without regard
    // to case.
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel({ClientFixture::file(
        clientJar, env.server().url("/client.jar").toString(), " " + ClientFixture::sha256(jar).toUpper() + " ")})}));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath(clientJar)), jar);
    const QJsonObject state = ClientManager::readState(instance.get());
    QCOMPARE(state.value("files").toArray(), QJsonArray{clientJar});
    QCOMPARE(state.value("version").toString(), QStringLiteral("1.2"));
    QCOMPARE(env.server().hits("/client.jar"), 1);

    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(env.server().hits("/client.jar"), 1);
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), true), &reason), qPrintable(reason));
    QCOMPARE(env.server().hits("/client.jar"), 2);
}

// Two files have dropped out of the manifest, and the rows differ in what the state says of them.
// The flag speaks of mods/old.jar only; the edited file stays in every row.
void ClientFileSyncTest::removesOnlyUnchangedStaleFiles_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("unchangedRemoved");

    // The digest recorded for mods/edited.jar is that of "as installed", while the test writes
    // "the user's edit" to disk. The difference marks the file as changed by the user.
    const QByteArray listed = QJsonDocument(stateWith({{"mods/old.jar", ClientFixture::jar("old")},
                                                       {"mods/edited.jar", ClientFixture::jar("as installed")}}))
                                  .toJson();
    QTest::newRow("state lists them") << listed << true;
    // Without a readable state nothing proves that the sync installed these files, so none may be
    // deleted.
    QTest::newRow("state is no JSON") << QByteArray("files: mods/old.jar") << false;
    // The paths are known but not the contents installed, so an edited file could not be told from
    // an unchanged one. Both have to stay.
    QTest::newRow("state without digests")
        << QByteArray(R"({"files":["mods/old.jar","mods/edited.jar"]})") << false;
}

void ClientFileSyncTest::removesOnlyUnchangedStaleFiles()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, unchangedRemoved);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(TestFiles::write(env.gamePath("mods/old.jar"), ClientFixture::jar("old")));
    QVERIFY(TestFiles::write(env.gamePath("mods/edited.jar"), ClientFixture::jar("the user's edit")));
    QVERIFY(TestFiles::write(env.gamePath(".veltrane/state.json"), state));
    // A channel without files makes everything that the state lists stale.
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({})})));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(QFileInfo::exists(env.gamePath("mods/old.jar")), !unchangedRemoved);
    QVERIFY(QFileInfo::exists(env.gamePath("mods/edited.jar")));
    // The new state lists nothing, even in the rows where files were kept: from then on they
    // belong to the user and later syncs leave them alone.
    QCOMPARE(ClientManager::readState(instance.get()).value("files").toArray(), QJsonArray());
}

// No state is written here, so the jar already at the client's path counts as the user's own. The
// sync may take its place but has to keep the old content beside it.
void ClientFileSyncTest::keepsUserFileAsBackup()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("client");
    const QByteArray users = ClientFixture::jar("the user's own");
    QVERIFY(TestFiles::write(env.gamePath(clientJar), users));
    env.server().on("/client.jar", TestHttpReply::ok(jar));
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel(
        {ClientFixture::file(clientJar, env.server().url("/client.jar").toString(), ClientFixture::sha256(jar))})}));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath(clientJar)), jar);
    // The ending is added to the full name, giving mods/veltrane-client.jar.bak.
    QCOMPARE(TestFiles::read(env.gamePath(clientJar + ".bak")), users);
}

// Opening a named pipe waits for a writer: the sync would hang on a file put in the game folder.
void ClientFileSyncTest::neverOpensNamedPipes_data()
{
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<bool>("syncs");

    // The sync has to fail here, since it can neither read the pipe to compare it nor treat it as
    // a user's file to back up.
    QTest::newRow("where the client file goes") << clientJar << false;
    // A state that cannot be read is no reason to fail: the sync goes on as if there were none.
    QTest::newRow("as the sync's state") << QStringLiteral(".veltrane/state.json") << true;
}

void ClientFileSyncTest::neverOpensNamedPipes()
{
    QFETCH(QString, pipe);
    QFETCH(bool, syncs);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("client");
    env.server().on("/client.jar", TestHttpReply::ok(jar));
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel(
        {ClientFixture::file(clientJar, env.server().url("/client.jar").toString(), ClientFixture::sha256(jar))})}));
    auto instance = env.openInstance();
    // mkfifo does not create parent folders. For the state row this makes the .veltrane folder.
    QVERIFY(QDir().mkpath(QFileInfo(env.gamePath(pipe)).absolutePath()));
    // The encoded name is a temporary that lives until the end of the whole statement, so the
    // pointer from constData() stays valid during the call.
    QCOMPARE(::mkfifo(QFile::encodeName(env.gamePath(pipe)).constData(), 0600), 0);

    QString reason;
    QCOMPARE(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), syncs);
    if (!syncs) {
        QVERIFY2(reason.contains(env.gamePath(pipe)), qPrintable(reason));
        // The pipe must not have been moved aside as a user's file would be.
        QVERIFY(!QFileInfo::exists(env.gamePath(pipe + ".bak")));
    } else {
        QCOMPARE(TestFiles::read(env.gamePath(clientJar)), jar);
    }
}

// The file is listed in the state and its digest in the manifest has changed, so the sync tries to
// fetch it and gets a 404. The older copy is better than none and stays.
void ClientFileSyncTest::keepsPresentOptionalFileThatFailed()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray oldJar = ClientFixture::jar("old");
    QVERIFY(TestFiles::write(env.gamePath("mods/extra.jar"), oldJar));
    QVERIFY(TestFiles::write(env.gamePath(".veltrane/state.json"),
                             QJsonDocument(stateWith({{"mods/extra.jar", oldJar}})).toJson()));
    env.server().on("/extra.jar", TestHttpReply::withStatus(404));
    // The false at the end sets this entry apart from those of the other tests: a failed download
    // of it does not fail the sync.
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel({ClientFixture::file(
        "mods/extra.jar", env.server().url("/extra.jar").toString(), ClientFixture::sha256("new"), false)})}));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &reason), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath("mods/extra.jar")), oldJar);
    // The path has to stay in the state although nothing was installed this time. Otherwise a
    // later sync would take the old jar for the user's own file.
    QCOMPARE(ClientManager::readState(instance.get()).value("files").toArray(), QJsonArray{"mods/extra.jar"});
}

// The jar on disk already has the right digest, but a forced sync fetches it anew and the server
// answers 503. The sync then fails, and the good copy must not have been removed ahead of the
// download.
void ClientFileSyncTest::offlineRepairKeepsFiles()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("client");
    QVERIFY(TestFiles::write(env.gamePath(clientJar), jar));
    env.server().on("/client.jar", TestHttpReply::withStatus(503));
    QJsonObject manifest = ClientFixture::manifest({ClientFixture::channel(
        {ClientFixture::file(clientJar, env.server().url("/client.jar").toString(), ClientFixture::sha256(jar))})});
    // The manifest is read from disk, so the jar is the only thing whose download can fail.
    QVERIFY(env.writeLocalManifest(manifest));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY(!ClientFixture::run(ClientManager::syncClientFiles(instance.get(), true), &reason));
    QVERIFY2(reason.startsWith("Download failed: "), qPrintable(reason));
    QCOMPARE(TestFiles::read(env.gamePath(clientJar)), jar);
    // No state existed before, and a failed sync must not write one.
    QVERIFY(!QFileInfo::exists(env.gamePath(".veltrane/state.json")));
}

// A source names a file in the client folder below the data folder, with or without the "bundled:"
// prefix. Here the reason is compared as a whole and not in part.
void ClientFileSyncTest::readsClientFolderSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("reason"); // empty: installed

    QTest::newRow("with prefix") << "bundled:extras/client.jar" << "";
    QTest::newRow("without prefix") << "extras/client.jar" << "";
    QTest::newRow("missing") << "extras/other.jar" << "Bundled Veltrane file was not found: extras/other.jar";
    // The path is judged after the prefix is taken off, which is why the message shows it without
    // one.
    QTest::newRow("climbing out") << "bundled:../secret" << "Unsafe bundled Veltrane file: ../secret";
}

void ClientFileSyncTest::readsClientFolderSource()
{
    QFETCH(QString, source);
    QFETCH(QString, reason);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("bundled");
    QVERIFY(TestFiles::write(env.dataFolder() + "/client/extras/client.jar", jar));
    // The entry has a web address as well, to show that the source wins. The last line expects no
    // request in any row, so a missing bundled file must not fall back to the download either.
    QJsonObject entry = ClientFixture::file(clientJar, env.server().url("/unused.jar").toString());
    entry["source"] = source;
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({entry})})));
    auto instance = env.openInstance();

    QString failure;
    QCOMPARE(ClientFixture::run(ClientManager::syncClientFiles(instance.get(), false), &failure), reason.isEmpty());
    // The text stays empty when the sync succeeds, so one comparison serves both outcomes.
    QCOMPARE(failure, reason);
    if (reason.isEmpty())
        QCOMPARE(TestFiles::read(env.gamePath(clientJar)), jar);
    QCOMPARE(env.server().hits("/unused.jar"), 0);
}

// For an instance without the managed mark, ensureManaged has to succeed without doing anything.
// The test makes sure that not even the game folder is created.
void ClientFileSyncTest::unmanagedInstanceIsLeftAlone()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({})})));
    auto instance = env.openInstance();

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::ensureManaged(instance.get()), &reason), qPrintable(reason));
    QVERIFY(!QFileInfo::exists(env.gamePath(QString())));
    QVERIFY(!instance->settingsObject()->value("VeltraneManaged").toBool());

    // A null instance has to give a task that fails with a message, so callers need no check of
    // their own.
    QVERIFY(!ClientFixture::run(ClientManager::ensureManaged(nullptr), &reason));
    QCOMPARE(reason, QStringLiteral("No Minecraft instance was selected."));
}

// The instance remembers the channel "gone", but the manifest offers only "beta". The sync takes
// the first one offered and stores that choice in both the settings and the state, so the two
// agree afterwards.
void ClientFileSyncTest::unknownChannelFallsBackToFirst()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY(env.writeLocalManifest(ClientFixture::manifest({ClientFixture::channel({}, "beta")})));
    auto instance = env.openInstance();
    // Without this mark ensureManaged would leave the instance alone and the channel would never
    // be looked at.
    instance->settingsObject()->setValue("VeltraneManaged", true);
    instance->settingsObject()->setValue("VeltraneChannel", "gone");

    QString reason;
    QVERIFY2(ClientFixture::run(ClientManager::ensureManaged(instance.get()), &reason), qPrintable(reason));
    QCOMPARE(instance->settingsObject()->value("VeltraneChannel").toString(), QStringLiteral("beta"));
    QCOMPARE(ClientManager::readState(instance.get()).value("channel").toString(), QStringLiteral("beta"));
    // The channel lists no files, so this one is written by the managing step itself.
    QVERIFY(QFileInfo::exists(env.gamePath("config/veltrane-client/modules.json")));
}

// An abort in the middle of a download has to end the task exactly once, as aborted, and leave no
// jar behind.
void ClientFileSyncTest::abortEndsOnce()
{
    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("client");
    env.server().on("/client.jar", TestHttpReply::ok(jar).stalled());
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel(
        {ClientFixture::file(clientJar, env.server().url("/client.jar").toString(), ClientFixture::sha256(jar))})}));
    auto instance = env.openInstance();

    Task::Ptr task = ClientManager::syncClientFiles(instance.get(), false);
    // Attached before the start, so that no signal of the task is missed.
    TaskEndRecorder recorder(task.get());
    task->start();
    // Waits until the server has seen the request. The reply is held back, so the abort is sure to
    // fall into the running download and not before or after it.
    QTRY_COMPARE(env.server().hits("/client.jar"), 1);
    QVERIFY(task->abort());
    // The end may be reported only after abort() has returned, so the event loop is kept running
    // until it comes.
    QTRY_VERIFY(recorder.ended());
    // Compares the whole list of events: a second end, or a failure reported beside the abort,
    // would show up here.
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
    QVERIFY(!QFileInfo::exists(env.gamePath(clientJar)));
    env.server().releaseStalled();
}

// The downloads need the event loop of a QCoreApplication, but no GUI.
QTEST_GUILESS_MAIN(ClientFileSyncTest)
#include "ClientFileSyncTest.moc"
