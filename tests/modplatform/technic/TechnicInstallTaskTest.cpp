/*
 * Runs the Solder and single-archive install tasks from start to end against local fake servers,
 * then checks the staging folder, the written component list or the failure reason. A test builds
 * an Environment, registers the replies on a fake, constructs the task and hands it to run(),
 * which starts it and spins the event loop until it ends. Replies must be registered before the
 * task starts, since it asks for them straight away. Some tests also look at the requests the fake
 * received or at the captured log to see how a result came about.
 */
#include "modplatform/technic/SingleZipPackInstallTask.h"
#include "modplatform/technic/SolderPackInstallTask.h"

#include "net/cache/HttpMetaCache.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"
#include "tests/modplatform/fakes/FakeSolder.h"
#include "tests/modplatform/fakes/FakeTechnic.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTest>
#include <QThread>

using namespace ArchiveFixtures;

using Files = QMap<QString, QByteArray>;

namespace {

// Entries go in by sorted path, as QMap iterates by key. A failed build gives empty bytes, which
// callers serve unchecked, so the fault would first show as a failing install.
QByteArray zip(const QString &path, const Files &files)
{
    QList<Entry> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries << fileEntry(it.key(), it.value());
    return makeArchive(path, entries) ? TestFiles::read(path) : QByteArray();
}

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Members are initialised in the order they are declared, so fixture has to stay first: cache and
// staging take their paths from it.
struct Environment {
    InstanceFixture fixture;
    QNetworkAccessManager network;
    HttpMetaCache cache{fixture.path("cache/index.json")};
    FakeSolder solder;
    FakeTechnic technic;
    QString staging = fixture.path("instances/.tmp/new");

    Environment()
    {
        // The fixture's services get pointers to members of this same object, so a task must not
        // outlive its Environment. Tests declare env before the task, which destroys the task
        // first.
        cache.registerBase("general", fixture.path("cache/general"));
        fixture.services().settings = &fixture.global();
        fixture.services().cache = &cache;
        fixture.services().networkManager = &network;
        // Staging has to exist before the task runs, because one test puts a link in it
        // beforehand. Archives are built in "made" and then read back to be served.
        QDir().mkpath(staging);
        QDir().mkpath(fixture.path("made"));
    }

    // Checked first in each test, so that a fake that could not listen is reported as such and not
    // as a puzzling download failure.
    bool isValid() const { return fixture.isValid() && solder.isListening() && technic.isListening(); }

    // Serves an archive of these files below "/files/" of the Solder fake; its address and bytes.
    std::pair<QString, QByteArray> serveArchive(const QString &name, const Files &files)
    {
        const QByteArray bytes = zip(fixture.path("made/" + name), files);
        solder.serve("GET", "/files/" + name, bytes);
        return {solder.base("/files/" + name), bytes};
    }

    // Runs the task to its end; the failure reason, empty on success.
    QString run(InstanceTask &task)
    {
        task.setStagingPath(staging);
        task.setGlobalSettings(&fixture.global());
        task.setBaseName("Tekkit");
        task.setIconKey("default");
        // The recorder and the failure handler are attached before start(), so an end reported
        // during start() itself is not lost.
        TaskEndRecorder ends(&task);
        QString reason;
        QObject::connect(&task, &Task::failed, &task, [&reason](const QString &why) { reason = why; });
        task.start();
        // The wait runs the event loop, without which no network reply would be delivered.
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, waitMs))
            return "timed out";
        // A proper end gives exactly two events, the first being the outcome. A task that ended
        // twice would give more, and the joined events become the reason, so a test expecting
        // success fails.
        if (ends.events.size() != 2)
            return "ended " + ends.events.join(',');
        // A failure without a reason returns the event's name, since an empty string would read as
        // success.
        return ends.events.first() == "succeeded" ? QString() : reason.isEmpty() ? ends.events.first() : reason;
    }

    QStringList components() const { return PackFileComponents::describe(staging + "/zlr-pack.json"); }

    int waitMs = 10000; // for the task's end
};

} // namespace

class TechnicInstallTaskTest : public QObject {
    Q_OBJECT

private slots:
    void installsSolderBuild_data()
    {
        QTest::addColumn<QString>("md5Kind"); // "right", "none", "wrong"
        QTest::addColumn<QString>("buildGame");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("components");

        // With the game version in the build, the "1.7.10" handed to the task must not appear in
        // the components.
        QTest::newRow("checked archives") << "right" << "1.12.2" << "" << QStringList{"net.minecraft@1.12.2!"};
        QTest::newRow("archives without md5") << "none" << "1.12.2" << "" << QStringList{"net.minecraft@1.12.2!"};
        QTest::newRow("archive with wrong md5") << "wrong" << "1.12.2" << "Checksum mismatch" << QStringList{};
        // The reply's empty game version leaves the task with the "1.7.10" from its constructor.
        QTest::newRow("build without game version keeps the page's")
            << "right" << "" << "" << QStringList{"net.minecraft@1.7.10!"};
    }

    void installsSolderBuild()
    {
        QFETCH(QString, md5Kind);
        QFETCH(QString, buildGame);
        QFETCH(QString, error);
        QFETCH(QStringList, components);

        Environment env;
        QVERIFY(env.isValid());
        // Both archives hold config/shared.cfg with different contents, which makes the order of
        // unpacking visible; mods/base.jar is in the first alone and must survive the second.
        const auto [firstUrl, first] =
            env.serveArchive("base.zip", {{"config/shared.cfg", "first"}, {"mods/base.jar", "base"}});
        const auto [secondUrl, second] = env.serveArchive("extra.zip", {{"config/shared.cfg", "second"}});
        // The wrong sum is a real md5 of other bytes. It is well formed, so the build reader
        // accepts it and the mismatch can only come out once the archive is downloaded.
        const auto sum = [&md5Kind](const QByteArray &bytes) {
            return md5Kind == "right" ? md5(bytes) : md5Kind == "wrong" ? md5("other") : QString();
        };
        // One arg() call with five values fills the markers in a single pass. Chained calls would
        // search the inserted addresses again and could take a percent sign in them for a marker.
        env.solder.serve("GET", "/api/modpack/tekkit/2.0",
                         QString(R"({"minecraft":"%1","mods":[{"name":"base","md5":"%2","url":"%3"},)"
                                 R"({"name":"extra","md5":"%4","url":"%5"}]})")
                             .arg(buildGame, sum(first), firstUrl, sum(second), secondUrl)
                             .toUtf8());

        LogCapture log;
        // The base gets two extra slashes, while the reply is registered under a path with single
        // ones, so the task has to cope with a base that ends in slashes.
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase() + "//"), "tekkit", "2.0",
                                            "1.7.10");
        const QString reason = env.run(task);
        if (!error.isEmpty()) {
            QVERIFY2(reason.contains(error), qPrintable(reason));
            return;
        }
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(env.components(), components);
        // Unpacked in list order: the later archive's file wins.
        QCOMPARE(TestFiles::read(env.staging + "/minecraft/config/shared.cfg"), QByteArray("second"));
        QCOMPARE(TestFiles::read(env.staging + "/minecraft/mods/base.jar"), QByteArray("base"));
        // Compared in both directions: archives without an md5 must be logged, and checked
        // archives must not be.
        QCOMPARE(log.messages().join('\n').contains("installed unchecked"), md5Kind == "none");
    }

    void refusesSolderBuild_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        // Only the fixed prefix is expected, as the text after it comes from the JSON parser.
        QTest::newRow("not json") << QByteArray("<html>") << "Could not understand pack manifest:\n";
        QTest::newRow("mod that is no object") << QByteArray(R"({"minecraft":"1.12.2","mods":["a"]})")
                                               << "Could not understand pack manifest:\nValue is not an object";
        // The empty md5 is acceptable, which leaves the address as the one thing to refuse.
        QTest::newRow("archive over plain http")
            << QByteArray("{\"minecraft\":\"1.12.2\",\"mods\":[{\"name\":\"a\",\"md5\":\"\",\"url\":"
                          "\"http://example.com/a.zip\"}]}")
            << "only https";
    }

    void refusesSolderBuild()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        Environment env;
        QVERIFY(env.isValid());
        env.solder.serve("GET", "/api/modpack/tekkit/2.0", reply);
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase()), "tekkit", "2.0", "1.7.10");
        const QString reason = env.run(task);
        QVERIFY2(reason.contains(error), qPrintable(reason));
    }

    // The build's file list is read, and its faults reported, on a worker.
    void buildIsReadOnAWorker_data()
    {
        // The two rows fail at different steps, one while parsing the text and one while reading
        // the mods, and both steps have to run on the worker.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not json") << QByteArray("<html>");
        QTest::newRow("mod that is no object") << QByteArray(R"({"minecraft":"1.12.2","mods":["a"]})");
    }

    void buildIsReadOnAWorker()
    {
        QFETCH(QByteArray, reply);
        Environment env;
        QVERIFY(env.isValid());
        env.solder.serve("GET", "/api/modpack/tekkit/2.0", reply);
        LogCapture log;
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase()), "tekkit", "2.0",
                                            "1.7.10");
        const QString reason = env.run(task);
        QVERIFY2(reason.startsWith("Could not understand pack manifest:\n"), qPrintable(reason));
        // The log line reveals where the reading ran. The test's own thread started the task and
        // runs its event loop, so the one thread found must be another. The size check also guards
        // first().
        const QList<QThread *> threads = log.threadsLogging("Error while parsing JSON response from Solder:");
        QCOMPARE(threads.size(), 1);
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // A build lists its archives: megabytes are no build list.
    void refusesBuildPastItsCap()
    {
        Environment env;
        QVERIFY(env.isValid());
        // The reply is valid JSON with an empty mod list plus 8 * 1024 * 1024 = 8388608 padding
        // bytes, so its size is the only reason to refuse it.
        env.solder.serve("GET", "/api/modpack/tekkit/2.0",
                         "{\"minecraft\":\"1.12.2\",\"mods\":[],\"padding\":\"" +
                             QByteArray(8 * 1024 * 1024, 'x') + "\"}");
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase()), "tekkit", "2.0",
                                            "1.7.10");
        // The job fetches a refused reply three times over, megabytes each time.
        env.waitMs = 60000;
        const QString reason = env.run(task);
        QVERIFY2(reason.contains("bytes allowed for it"), qPrintable(reason));
    }

    // The pack's slug and build come from the platform's replies: each stays one segment of the
    // address, whatever it holds.
    void solderAddressKeepsNamesAsSegments_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("asked"); // else refused before asking
        // With its slashes encoded this build is an ordinary single segment. Left as it is, the
        // two steps up would lead out of the pack's path.
        QTest::newRow("build climbing to another path") << "tekkit" << "../../other/2.0" << true;
        QTest::newRow("slug holding a separator") << "tekkit/builds" << "2.0" << true;
        // Unencoded, "?" would start a query and "#" a fragment, which is not sent, so the server
        // would see build "2.0" instead.
        QTest::newRow("build holding a query") << "tekkit" << "2.0?all=1#top" << true;
        // A segment made only of dots means a step in the path itself and has no character to
        // encode, so such names are refused without a request.
        QTest::newRow("build that is a step back") << "tekkit" << ".." << false;
        QTest::newRow("slug that is a step") << "." << "2.0" << false;
    }

    void solderAddressKeepsNamesAsSegments()
    {
        QFETCH(QString, slug);
        QFETCH(QString, build);
        QFETCH(bool, asked);
        Environment env;
        QVERIFY(env.isValid());
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase()), slug, build, "1.7.10");
        const QString reason = env.run(task);
        // No reply is registered for these paths, so the rows that ask fail as well; what counts
        // is the request the fake received.
        QVERIFY(!reason.isEmpty());
        const QList<TestHttpRequest> requests = env.solder.requests();
        if (!asked) {
            QVERIFY2(reason.contains(build) && reason.contains(slug), qPrintable(reason));
            QCOMPARE(requests.size(), 0);
            return;
        }
        QCOMPARE(requests.size(), 1);
        const QString prefix = QStringLiteral("/api/modpack/");
        QVERIFY2(requests.first().target.startsWith(prefix), qPrintable(requests.first().target));
        // The split comes before the decoding, so an encoded slash stays inside its segment.
        // "tekkit/builds" with "2.0" must give two parts; sent unencoded it would give three.
        const QStringList segments = requests.first().target.mid(prefix.size()).split('/');
        QCOMPARE(segments.size(), 2);
        QCOMPARE(QUrl::fromPercentEncoding(segments.at(0).toUtf8()), slug);
        QCOMPARE(QUrl::fromPercentEncoding(segments.at(1).toUtf8()), build);
    }

    void installsEmptySolderBuild()
    {
        Environment env;
        QVERIFY(env.isValid());
        env.solder.serve("GET", "/api/modpack/tekkit/2.0", R"({"minecraft":"1.12.2","mods":[]})");
        // No game version is passed in, so the one in the components can only come from the reply.
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase()), "tekkit", "2.0", "");
        const QString reason = env.run(task);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(env.components(), QStringList{"net.minecraft@1.12.2!"});
    }

    void refusesAbortWhileFileListIsFetched()
    {
        Environment env;
        QVERIFY(env.isValid());
        env.solder.serve("GET", "/api/modpack/tekkit/2.0", R"({"minecraft":"1.12.2","mods":[]})");
        // The fake holds its reply, which keeps the task in the fetch for as long as the test
        // needs.
        env.solder.fail(FakePlatformServer::Failure::Hang, "/api/modpack/tekkit");
        Technic::SolderPackInstallTask task(&env.network, QUrl(env.solder.solderBase()), "tekkit", "2.0", "");
        // run() would block until the end, so the test sets up the task by hand and keeps control
        // while the reply is held.
        task.setStagingPath(env.staging);
        task.setGlobalSettings(&env.fixture.global());
        TaskEndRecorder ends(&task);
        task.start();
        // Waiting for the request to arrive makes sure that abort() falls into the fetch and not
        // before it.
        QTRY_COMPARE(env.solder.requests("/api/modpack/tekkit/2.0").size(), 1);
        // The refused abort must have no effect: once the reply is released, the task still ends
        // in success.
        QVERIFY(!task.abort());
        // The failure mode is lifted before the release, so that later requests are answered
        // normally.
        env.solder.fail(FakePlatformServer::Failure::None);
        env.solder.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 10000);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
    }

    void installsSingleArchive()
    {
        Environment env;
        QVERIFY(env.isValid());
        // The entries are built here and not through zip(), which cannot set a file mode; 0400
        // leaves locked.cfg readable by its owner and not writable.
        QList<Entry> entries{
            fileEntry("bin/version.json",
                      R"({"inheritsFrom":"1.7.10","libraries":[{"name":"net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10"}]})"),
            fileEntry("config/locked.cfg", "x", 0400),
        };
        QVERIFY(makeArchive(env.fixture.path("made/pack.zip"), entries));
        env.technic.serve("GET", "/files/pack.zip", TestFiles::read(env.fixture.path("made/pack.zip")));
        // A link in the staging folder to a file of the user's: the permission walk leaves it be.
        const QString outside = env.fixture.path("outside.txt");
        QVERIFY(TestFiles::write(outside, "mine"));
        // The target is made read-only so that a permission change made through the link would
        // show.
        QVERIFY(QFile::setPermissions(outside, QFileDevice::ReadOwner));
        QVERIFY(QFile::link(outside, env.staging + "/link.txt"));

        Technic::SingleZipPackInstallTask task(env.technic.url("/files/pack.zip"), "");
        const QString reason = env.run(task);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(env.components(), (QStringList{"net.minecraft@1.7.10!", "net.minecraftforge@10.13.4.1614"}));
        // The archive's mode lacked the owner's write bit, so the task must have added it after
        // unpacking.
        QVERIFY(QFileInfo(env.staging + "/minecraft/config/locked.cfg").permissions() & QFileDevice::WriteOwner);
        QCOMPARE(QFileInfo(outside).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
        // The cache file is named by a hash of the address, never by its host or path.
        QStringList cached;
        QDirIterator it(env.fixture.path("cache/general"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            cached << it.next();
        // Exactly one file must be there: none would mean that the download bypassed the cache,
        // and first() below needs one.
        QCOMPARE(cached.size(), 1);
        QVERIFY2(!cached.first().contains("pack.zip") && !cached.first().contains("127.0.0.1"), qPrintable(cached.first()));
    }

    void refusesSingleArchive_data()
    {
        QTest::addColumn<QString>("address"); // "fake": the fake's "/files/pack.zip"
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain http to another host") << "http://example.com/pack.zip" << QByteArray() << "only https";
        // The expected text stops after the colon, since the detail that follows is the
        // unpacker's.
        QTest::newRow("not an archive") << "fake" << QByteArray("not a zip") << "Failed to extract modpack: ";
        QTest::newRow("download fails") << "fake/missing" << QByteArray() << "Not Found";
    }

    void refusesSingleArchive()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, archive);
        QFETCH(QString, error);
        Environment env;
        QVERIFY(env.isValid());
        // Served in each row for simplicity, though only the "fake" row asks for it;
        // "fake/missing" points at a path that is not registered.
        env.technic.serve("GET", "/files/pack.zip", archive);
        const QUrl url = address == "fake"           ? env.technic.url("/files/pack.zip")
                         : address == "fake/missing" ? env.technic.url("/files/missing.zip")
                                                     : QUrl(address);
        Technic::SingleZipPackInstallTask task(url, "1.7.10");
        const QString reason = env.run(task);
        QVERIFY2(reason.contains(error), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(TechnicInstallTaskTest)
#include "TechnicInstallTaskTest.moc"
