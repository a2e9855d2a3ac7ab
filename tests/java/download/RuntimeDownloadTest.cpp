/*
 * Runs the archive and manifest download tasks end to end: a test registers replies on a loopback
 * server, starts a task and compares the exact listing of a temporary Java folder with what should
 * be there. Folders are listed as well as files, so a leftover empty folder or an unfinished
 * download fails the comparison. The environment is rebuilt for every test and data row, with a
 * "marker" file beside the Java folder that reveals writes escaping from it. Tests that act in the
 * middle of a download start the task themselves and wait for the server's hit count.
 */
#include "core/files/FileSystem.h"
#include "java/download/ArchiveDownloadTask.h"
#include "java/download/ManifestDownloadTask.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/java/download/RuntimeFixtures.h"
#include "tests/meta/MetaTestEnvironment.h"

#include <QJsonDocument>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonObject>
#include <QThread>

#include <archive_entry.h>

#include <memory>

#include <sys/stat.h>

using RuntimeFixtures::fileRecord;

namespace {

// The listing after a complete install of the fixture archive. It is the same with or without a
// top folder in the archive: "jdk/bin/java" has to end up as "gamma/bin/java".
const QStringList installedRuntime{"gamma", "gamma/bin", "gamma/bin/java", "gamma/lib", "gamma/lib/release"};

// The target is stored unchecked, so the same helper makes good, empty and hostile links.
QJsonObject linkRecord(const QString &target)
{
    return {{"type", "link"}, {"target", target}};
}

QJsonObject folderRecord()
{
    return {{"type", "directory"}};
}

} // namespace

// Installing Java runtimes from archives and manifests served by the loopback server, into a
// Java folder of the test's own.
class RuntimeDownloadTest : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup(). The folder and server helpers below dereference it
    // unchecked, so they can't be called from a "_data" function, which Qt Test runs before
    // init().
    std::unique_ptr<MetaTestEnvironment> m_env;
    QStringList m_ended; // events of the last task run

    TestHttpServer &server() { return m_env->server(); }
    QString javaFolder() const { return m_env->dataFolder() + "/java"; }
    // init() makes the Java folder but not this one: its presence after a run means that a task,
    // or the test itself, made it.
    QString finalFolder() const { return javaFolder() + "/gamma"; }
    QString outsideFolder() const { return m_env->dataFolder() + "/outside"; }

    // Starts the task and waits for its end; true when it succeeded.
    bool run(const Task::Ptr &task, int waitMs = 20000)
    {
        // Attached before start(), so that an end reported from within start() is recorded too.
        TaskEndRecorder recorder(task.get());
        task->start();
        // Waiting this way keeps the event loop turning, which the server and the task need to
        // make progress. A timeout only warns; the result still comes from wasSuccessful().
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, waitMs))
            qWarning() << "The task did not end";
        // Copied because the recorder dies with this call. The next run overwrites the list, so a
        // test compares it before starting another task.
        m_ended = recorder.events;
        return task->wasSuccessful();
    }

    QUrl serve(const QString &path, const QByteArray &body)
    {
        server().on(path, TestHttpReply::ok(body));
        return server().url(path);
    }

    // The hash is taken from the bytes passed in, not from what the server or the cache holds, so
    // it stays right when the cached copy is spoiled. The type reaches the task in the caller's
    // spelling; any type but SHA-256 gets a SHA-1 digest.
    Java::ArchiveDownloadTask::Ptr archiveTask(const QUrl &url, const QByteArray &archive,
                                               const QString &type = QStringLiteral("sha256"))
    {
        const QString hash = type.compare("sha256", Qt::CaseInsensitive) == 0 ? RuntimeFixtures::sha256(archive)
                                                                              : RuntimeFixtures::sha1(archive);
        return makeShared<Java::ArchiveDownloadTask>(url, finalFolder(), type, hash);
    }

    Java::ManifestDownloadTask::Ptr manifestTask(const QJsonObject &files)
    {
        // Serialised once: the checksum has to cover the very bytes that are served.
        const QByteArray manifest = QJsonDocument(QJsonObject{{"files", files}}).toJson();
        const QUrl url = serve("/manifest.json", manifest);
        return makeShared<Java::ManifestDownloadTask>(url, finalFolder(), "sha1", RuntimeFixtures::sha1(manifest));
    }

    // Static and independent of m_env, so refusesArchive_data() can call it before init() has run.
    // The bytes are read into memory because the temporary folder is removed on return. An empty
    // result means that the archive could not be made.
    static QByteArray archiveBytes(const QString &topFolder, const QString &format = "zip",
                                   const QString &filter = QString())
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("runtime");
        if (!RuntimeFixtures::makeRuntimeArchive(path, topFolder, format, filter))
            return {};
        return TestFiles::read(path);
    }

    // Nothing but what the test put there lies outside the Java folder, and the Java folder
    // holds no runtime and no unfinished download.
    void verifyNothingInstalled()
    {
        // A failing QCOMPARE returns from this helper only, not from the test that called it.
        // Tests therefore call it as their last step.
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), QStringList());
        QCOMPARE(TestFiles::filesBelow(outsideFolder(), TestFiles::Folders::Listed), QStringList({"marker"}));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<MetaTestEnvironment>();
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        // The archive served as "/gamma.zip" is cached below this folder as "gamma.zip", the path
        // that cachedArchiveIsCheckedAgain() spoils.
        m_env->cache().registerBase("java", m_env->dataFolder() + "/cache/java");
        m_env->services().javaDir = javaFolder();
        QVERIFY(FS::makeFolder(javaFolder()));
        // Gives escaping links and entries a real folder to land in, with a known listing that
        // anything new would change.
        QVERIFY(TestFiles::write(outsideFolder() + "/marker", "keep"));
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test as well, so one row's folders and server don't
        // carry over into the next.
        m_env.reset();
    }

    void installsArchive_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("topFolder");
        QTest::addColumn<QString>("checksumType");
        QTest::addColumn<bool>("runJava"); // starting a JDK is slow: once per format is enough
        // A folder name with dots, a plus sign and dashes is stripped whole, like a plain "jdk".
        QTest::newRow("zip below a top folder") << "zip" << "" << "jdk-17.0.9+9-jre" << "sha256" << true;
        QTest::newRow("zip without a top folder") << "zip" << "" << "" << "sha256" << false;
        QTest::newRow("tar.gz below a top folder") << "pax" << "gzip" << "jdk" << "sha256" << true;
        QTest::newRow("checksum type in capitals") << "zip" << "" << "jdk" << "SHA256" << false;
        QTest::newRow("sha1 checksum") << "pax" << "gzip" << "" << "sha1" << false;
    }

    void installsArchive()
    {
        QFETCH(QString, format);
        QFETCH(QString, filter);
        QFETCH(QString, topFolder);
        QFETCH(QString, checksumType);
        QFETCH(bool, runJava);
        const QByteArray archive = archiveBytes(topFolder, format, filter);
        // Tells a fixture that could not be built from a task that failed.
        QVERIFY(!archive.isEmpty());
        const auto task = archiveTask(serve("/runtimes/gamma.archive", archive), archive, checksumType);
        QVERIFY2(run(task), qPrintable(task->failReason()));
        QCOMPARE(m_ended, TaskEndRecorder::endedWith("succeeded"));
        // One comparison shows three things: the files arrived, the top folder was stripped, and
        // nothing temporary was left beside "gamma".
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), installedRuntime);
        QCOMPARE(TestFiles::read(finalFolder() + "/bin/java"), RuntimeFixtures::javaScript());
        // The mode 0755 is stored in the archive, and the owner's execute bit has to survive
        // unpacking.
        QVERIFY(QFileInfo(finalFolder() + "/bin/java").permissions().testFlag(QFile::ExeOwner));
        if (runJava)
            QVERIFY(RuntimeFixtures::runsJava(finalFolder() + "/bin/java"));
    }

    // A runtime's files run as the user who starts them, never as their owner or group, and
    // no other user of the machine may replace them.
    void dropsPrivilegeAndSharedWriteBits_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("file");
        // 06755 is 0755 plus the set-user-ID and set-group-ID bits, and 02644 is 0644 plus
        // set-group-ID. Taking those bits away leaves the 0755 and 0644 expected below.
        QTest::newRow("set-id bits") << 06755 << 02644;
        // Without write permission for group and others (0022), 0777 becomes 0755 and 0666 becomes
        // 0644, the same result as in the row above.
        QTest::newRow("writable by all") << 0777 << 0666;
    }

    void dropsPrivilegeAndSharedWriteBits()
    {
        QFETCH(int, program);
        QFETCH(int, file);
        QTemporaryDir dir;
        QVERIFY(ArchiveFixtures::makeArchive(dir.filePath("r.tar"),
                                             {ArchiveFixtures::fileEntry("bin/java", "java", program),
                                              ArchiveFixtures::fileEntry("lib/release", "17", file)},
                                             "pax"));
        const QByteArray archive = TestFiles::read(dir.filePath("r.tar"));
        const auto task = archiveTask(serve("/r.tar", archive), archive);
        QVERIFY2(run(task), qPrintable(task->failReason()));
        struct stat info {};
        // Asks the system directly, because Qt's permission flags have no set-ID bits and would
        // hide a surviving one.
        QCOMPARE(::stat(QFile::encodeName(finalFolder() + "/bin/java").constData(), &info), 0);
        // The mask 07777 drops the file type but keeps the set-ID and sticky bits along with the
        // nine permission bits. With 0777 a leftover set-ID bit would go unseen.
        QCOMPARE(info.st_mode & 07777, mode_t(0755));
        QCOMPARE(::stat(QFile::encodeName(finalFolder() + "/lib/release").constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0644));
    }

    // A top folder is stripped only when everything in the archive lies below it. Here "README"
    // lies beside "jdk", so the program stays at "gamma/jdk/bin/java".
    void keepsTopFolderSharedByOnlySomeEntries()
    {
        QTemporaryDir dir;
        QVERIFY(ArchiveFixtures::makeArchive(dir.filePath("r.zip"),
                                             {ArchiveFixtures::fileEntry("jdk/bin/java", RuntimeFixtures::javaScript(), 0755),
                                              ArchiveFixtures::fileEntry("README", "read me")}));
        const QByteArray archive = TestFiles::read(dir.filePath("r.zip"));
        const auto task = archiveTask(serve("/r.zip", archive), archive);
        QVERIFY2(run(task), qPrintable(task->failReason()));
        QCOMPARE(TestFiles::filesBelow(finalFolder(), TestFiles::Folders::Listed),
                 QStringList({"README", "jdk", "jdk/bin", "jdk/bin/java"}));
    }

    void refusesArchive_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("checksumType");
        QTest::addColumn<QString>("checksumHash"); // "match": the archive's own SHA-256
        QTest::addColumn<QString>("reason");
        // 0 means that the task must refuse before it asks the server for anything. Other values
        // are only checked as "at least one", since the test doesn't pin down how often a failing
        // download is tried.
        QTest::addColumn<int>("requests");

        const QByteArray good = archiveBytes("jdk");
        QTest::newRow("checksum mismatch") << good << "sha256" << RuntimeFixtures::sha256("other")
                                           << "Checksum mismatch" << 1;
        // The digest belongs to the archive but is declared as the wrong type: 64 hexadecimal
        // digits can never equal the 40 of a SHA-1.
        QTest::newRow("SHA-256 read as SHA-1 before") << good << "sha1" << RuntimeFixtures::sha256(good)
                                                      << "Checksum mismatch" << 1;
        QTest::newRow("no checksum hash") << good << "sha256" << "" << "no checksum" << 0;
        // The hash is right here and only its type is missing, which is enough to refuse without a
        // request.
        QTest::newRow("no checksum type") << good << "" << "match" << "no checksum" << 0;

        QTemporaryDir dir;
        // Counted from "gamma/jdk/lib", four steps up reach the data folder, where "outside" lies.
        // With "jdk" stripped the link climbs one step further, so it leaves the runtime either
        // way. The reason is matched on "lib/out", which fits the name with or without "jdk".
        QVERIFY(ArchiveFixtures::makeArchive(dir.filePath("link.tar"),
                                             {ArchiveFixtures::fileEntry("jdk/bin/java", "x", 0755),
                                              ArchiveFixtures::symlinkEntry("jdk/lib/out", "../../../../outside")},
                                             "pax"));
        // From "gamma", two steps up reach the data folder, so the second entry aims at the folder
        // holding the marker. The harmless entry comes first, so that a half-finished install
        // would show in the final listing.
        QVERIFY(ArchiveFixtures::makeArchive(dir.filePath("climb.tar"),
                                             {ArchiveFixtures::fileEntry("bin/java", "x", 0755),
                                              ArchiveFixtures::fileEntry("../../outside/evil", "evil")},
                                             "pax"));
        QTest::newRow("entry climbing out") << TestFiles::read(dir.filePath("climb.tar")) << "sha256" << "match"
                                            << "outside/evil" << 1;
        QTest::newRow("link out of the runtime") << TestFiles::read(dir.filePath("link.tar")) << "sha256" << "match"
                                                 << "lib/out" << 1;
        // The ordinary file comes first here too: meeting the pipe after it must not leave
        // "lib/release" behind.
        QVERIFY(ArchiveFixtures::makeArchive(dir.filePath("pipe.tar"),
                                             {ArchiveFixtures::fileEntry("jdk/lib/release", "17"),
                                              ArchiveFixtures::specialEntry("jdk/bin/java", AE_IFIFO)},
                                             "pax"));
        QTest::newRow("named pipe") << TestFiles::read(dir.filePath("pipe.tar")) << "sha256" << "match"
                                    << "jdk/bin/java from " << 1;
        // Folders alone are no runtime, although the archive itself can be opened. An empty
        // manifest, in contrast, is accepted by emptyManifestMakesEmptyRuntime().
        QVERIFY(ArchiveFixtures::makeArchive(dir.filePath("folders.zip"), {ArchiveFixtures::folderEntry("jdk/bin/")}));
        QTest::newRow("no files") << TestFiles::read(dir.filePath("folders.zip")) << "sha256" << "match"
                                  << "No files were found in the supplied zip file." << 1;
        // The digest of this text matches, so the refusal has to come from opening it as an
        // archive.
        QTest::newRow("no archive") << QByteArray("just some text, long enough to be no archive header")
                                    << "sha256" << "match" << "Unable to open supplied zip file" << 1;
    }

    void refusesArchive()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, checksumType);
        QFETCH(QString, checksumHash);
        QFETCH(QString, reason);
        QFETCH(int, requests);
        // With the true digest the checksum can't be what refuses the row, so the expected reason
        // must come from the archive's content or from the missing type.
        if (checksumHash == "match")
            checksumHash = RuntimeFixtures::sha256(archive);
        const QUrl url = serve("/gamma.zip", archive);
        // Built directly, because archiveTask() would compute a matching hash and leave no way to
        // pass a wrong or empty one.
        auto task = makeShared<Java::ArchiveDownloadTask>(url, finalFolder(), checksumType, checksumHash);
        QVERIFY(!run(task));
        QCOMPARE(m_ended, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(task->failReason().contains(reason), qPrintable(task->failReason()));
        QCOMPARE(server().hits("/gamma.zip") > 0, requests > 0);
        verifyNothingInstalled();
    }

    // Three runs against one address. The server's hit count goes 1, 1, 2: fetched, taken from the
    // cache and refused, then fetched again.
    void cachedArchiveIsCheckedAgain()
    {
        const QByteArray archive = archiveBytes("jdk");
        const QUrl url = serve("/gamma.zip", archive);
        QVERIFY(run(archiveTask(url, archive)));
        QCOMPARE(server().hits("/gamma.zip"), 1);

        // The cached copy changes behind the cache's back, its time kept.
        const QString cached = m_env->dataFolder() + "/cache/java/gamma.zip";
        // Read before the write below, which gives the file a new time.
        const QDateTime changed = QFileInfo(cached).lastModified();
        QByteArray spoiled = archive;
        // XOR with a non-zero mask changes the byte whatever its value (0x00 becomes 0x55), while
        // the file's size stays the same. Size and time therefore give no hint, and only the
        // digest can reveal the change.
        spoiled[spoiled.size() / 2] = char(spoiled.at(spoiled.size() / 2) ^ 0x55);
        QVERIFY(TestFiles::write(cached, spoiled));
        {
            // Qt sets file times only on an open file. The inner block closes it again before the
            // next task reads the copy.
            QFile file(cached);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        const auto spoiledRun = archiveTask(url, archive);
        QVERIFY(!run(spoiledRun));
        QVERIFY2(spoiledRun->failReason().contains("Checksum mismatch"), qPrintable(spoiledRun->failReason()));
        // Still one request: the spoiled bytes came from the cache, so the checksum is applied to
        // cached copies as well as to fresh downloads.
        QCOMPARE(server().hits("/gamma.zip"), 1);
        // The runtime installed before stays.
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), installedRuntime);

        // The spoiled copy is gone, so the next attempt fetches the archive again.
        QVERIFY(run(archiveTask(url, archive)));
        // The second request shows that the refused copy was not used again.
        QCOMPARE(server().hits("/gamma.zip"), 2);
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), installedRuntime);
    }

    // Covers both halves of a replacement: a failed run leaves the old runtime whole, and a good
    // one replaces it rather than merging into it, so "gamma/old" is gone from the last listing.
    void replacesRuntimeOnlyWhenComplete()
    {
        QVERIFY(TestFiles::write(finalFolder() + "/old", "old runtime"));
        const QByteArray archive = archiveBytes("");
        const QUrl url = serve("/gamma.zip", archive);
        auto failing = makeShared<Java::ArchiveDownloadTask>(url, finalFolder(), "sha256", RuntimeFixtures::sha256("x"));
        QVERIFY(!run(failing));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed),
                 QStringList({"gamma", "gamma/old"}));

        QVERIFY(run(archiveTask(url, archive)));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), installedRuntime);
    }

    void abortsArchiveDownload()
    {
        const QByteArray archive = archiveBytes("jdk");
        // Only the first 100 bytes are sent before the reply stalls, so the task can't finish by
        // itself before it is aborted.
        server().on("/gamma.zip", TestHttpReply::ok(archive).cutAfter(100).stalled());
        const auto task = archiveTask(server().url("/gamma.zip"), archive);
        TaskEndRecorder recorder(task.get());
        task->start();
        // Waits until the request has reached the server; an earlier abort would not test a
        // running download.
        QTRY_COMPARE(server().hits("/gamma.zip"), 1);
        QVERIFY(task->isAbortable());
        QVERIFY(task->abort());
        // The end of an aborted archive download may be reported later, so it is waited for.
        // abortsManifestDuringFiles() is stricter and expects it at once.
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        verifyNothingInstalled();
    }

    void installsManifest()
    {
        const QByteArray release = "JAVA_VERSION=\"17\"\n";
        // Three of these records are meant to be passed over without failing the install: the link
        // with an empty target, the file with an empty address and the unknown kind "socket".
        // "lib" has no folder record of its own, so it has to be made for what lies in it, and
        // "legal" has to appear although it stays empty.
        const QJsonObject files{
            {"bin", folderRecord()},
            {"bin/java", fileRecord(serve("/files/java", RuntimeFixtures::javaScript()),
                                    RuntimeFixtures::sha1(RuntimeFixtures::javaScript()), true)},
            {"bin/javac-alias", linkRecord("java")},
            {"bin/no-target", linkRecord("")},
            {"legal", folderRecord()},
            {"lib/release", fileRecord(serve("/files/release", release), RuntimeFixtures::sha1(release))},
            {"lib/bin", linkRecord("../bin")},
            {"lib/no-address", fileRecord(QUrl(), "00")},
            {"lib/other-kind", QJsonObject{{"type", "socket"}}},
        };
        const auto task = manifestTask(files);
        QVERIFY2(run(task), qPrintable(task->failReason()));
        QCOMPARE(m_ended, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed),
                 QStringList({"gamma", "gamma/bin", "gamma/bin/java", "gamma/bin/javac-alias", "gamma/legal",
                              "gamma/lib", "gamma/lib/bin", "gamma/lib/release"}));
        QVERIFY(QFileInfo(finalFolder() + "/bin/java").permissions().testFlag(QFile::ExeOwner));
        // fileRecord() marks a file as not executable unless told otherwise, and that must leave
        // the execute bit off for owner, group and others.
        QVERIFY(!(QFileInfo(finalFolder() + "/lib/release").permissions() &
                  (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        // Qt returns the target as an absolute path, so "java" is resolved from "gamma/bin" and
        // "../bin" from "gamma/lib". Both have to lead into the final folder, not into a place
        // used during the download.
        QCOMPARE(QFileInfo(finalFolder() + "/bin/javac-alias").symLinkTarget(), finalFolder() + "/bin/java");
        QCOMPARE(QFileInfo(finalFolder() + "/lib/bin").symLinkTarget(), finalFolder() + "/bin");
        // Passes through both links: "lib/bin" leads to "bin", and "javac-alias" there leads to
        // the script.
        QVERIFY(RuntimeFixtures::runsJava(finalFolder() + "/lib/bin/javac-alias"));
    }

    void emptyManifestMakesEmptyRuntime()
    {
        // The manifest still has a "files" object, just without records. That counts as success,
        // and the runtime's folder is made.
        QVERIFY(run(manifestTask({})));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), QStringList({"gamma"}));
    }

    void refusesHostileManifest_data()
    {
        QTest::addColumn<QJsonObject>("files");
        QTest::addColumn<QString>("entry"); // named in the reason

        // The test server has no part in this address. The rows expect the refusal to name the
        // entry itself, not a failed download.
        const QUrl evil = QUrl("http://127.0.0.1:9/evil");
        // A proper digest leaves the path as the only fault in the file rows, except in the last
        // row, which omits the digest.
        const QString sum = RuntimeFixtures::sha1("evil");
        // An absolute path outside the test's own data folder; the test checks afterwards that
        // nothing was made there.
        const QString outside = QDir::tempPath() + "/veltrane-runtime-test-outside";
        QTest::newRow("climbing file") << QJsonObject{{"../evil", fileRecord(evil, sum)}} << "../evil";
        // Starts inside the runtime but resolves to the same place as "../evil": one step up
        // undoes "bin", the next leaves "gamma".
        QTest::newRow("climbing inside a path") << QJsonObject{{"bin/../../evil", fileRecord(evil, sum)}}
                                                << "bin/../../evil";
        QTest::newRow("absolute file") << QJsonObject{{outside + "/evil", fileRecord(evil, sum)}} << outside + "/evil";
        QTest::newRow("absolute folder") << QJsonObject{{outside, folderRecord()}} << outside;
        // Resolves to "outside" within the Java folder. Staying in that folder is not enough; a
        // link has to stay inside its own runtime.
        QTest::newRow("link out") << QJsonObject{{"lib", linkRecord("../outside")}} << "lib";
        QTest::newRow("link with absolute target") << QJsonObject{{"lib", linkRecord(outside)}} << "lib";
        // If the link were made, "lib/evil" would be written through it into the folder that holds
        // the marker.
        QTest::newRow("link out, then a file through it")
            << QJsonObject{{"lib", linkRecord("../../outside")}, {"lib/evil", fileRecord(evil, sum)}} << "lib";
        // From "gamma/a" one step up is still the runtime, and the second one leaves it.
        QTest::newRow("link climbing deeper than it lies")
            << QJsonObject{{"a/b", linkRecord("../../outside")}} << "a/b";
        // Read as plain text, "up/../../outside" from "a" stays inside: "up" and the first ".."
        // cancel out, leaving "gamma/outside". On disk "a/up" is "a" itself, so the two steps lead
        // to "gamma" and then to the Java folder, outside the runtime.
        QTest::newRow("link climbing after a name")
            << QJsonObject{{"a/up", linkRecord(".")}, {"a/b", linkRecord("up/../../outside")}} << "a/b";
        // "d/a" leads back to "d", so "d/a/b" would really be made at "d/b". An entry below a link
        // is refused even though neither target leaves the runtime.
        QTest::newRow("link below another link")
            << QJsonObject{{"d/a", linkRecord(".")}, {"d/a/b", linkRecord("x")}} << "d/a/b";
        // The target is "gamma" itself: not outside, but refused all the same.
        QTest::newRow("link to the runtime's root") << QJsonObject{{"lib/root", linkRecord("..")}} << "lib/root";
        // The null string makes fileRecord() leave the "sha1" member out altogether.
        QTest::newRow("file without checksum") << QJsonObject{{"bin/java", fileRecord(evil, QString())}}
                                               << "bin/java";
    }

    void refusesHostileManifest()
    {
        QFETCH(QJsonObject, files);
        QFETCH(QString, entry);
        // A runtime is in place beforehand, so the test also shows that a refused manifest neither
        // removes nor changes it.
        QVERIFY(TestFiles::write(finalFolder() + "/bin/java", "working runtime"));
        const auto task = manifestTask(files);
        QVERIFY(!run(task));
        QCOMPARE(m_ended, TaskEndRecorder::endedWith("failed"));
        // The quotes matter: they keep "lib/evil" from passing for the expected "lib".
        QVERIFY2(task->failReason().contains("\"" + entry + "\""), qPrintable(task->failReason()));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed),
                 QStringList({"gamma", "gamma/bin", "gamma/bin/java"}));
        QCOMPARE(TestFiles::read(finalFolder() + "/bin/java"), QByteArray("working runtime"));
        QCOMPARE(TestFiles::filesBelow(outsideFolder(), TestFiles::Folders::Listed), QStringList({"marker"}));
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/veltrane-runtime-test-outside"));
    }

    void refusesFileWithWrongChecksum()
    {
        // "tampered" and "original" have the same length, so the size could not give the change
        // away. The manifest's own checksum is right, which leaves the file's as the one that
        // fails.
        const auto task = manifestTask({{"bin/java", fileRecord(serve("/files/java", "tampered"),
                                                                RuntimeFixtures::sha1("original"), true)}});
        QVERIFY(!run(task));
        QVERIFY2(task->failReason().contains("Checksum mismatch"), qPrintable(task->failReason()));
        verifyNothingInstalled();
    }

    void refusesManifestWithWrongChecksum()
    {
        // A well-formed manifest that would install if its checksum matched, as
        // emptyManifestMakesEmptyRuntime() shows.
        const QUrl url = serve("/manifest.json", "{\"files\": {}}");
        auto task = makeShared<Java::ManifestDownloadTask>(url, finalFolder(), "sha256", RuntimeFixtures::sha256("x"));
        QVERIFY(!run(task));
        QVERIFY2(task->failReason().contains("Checksum mismatch"), qPrintable(task->failReason()));
        verifyNothingInstalled();
    }

    // The manifest is read, and its faults reported, on a worker.
    void manifestIsReadOnAWorker()
    {
        // Not JSON, but served with its true digest, so the task gets past the checksum and fails
        // while parsing.
        const QByteArray manifest = "<html>";
        const QUrl url = serve("/manifest.json", manifest);
        auto task = makeShared<Java::ManifestDownloadTask>(url, finalFolder(), "sha1",
                                                           RuntimeFixtures::sha1(manifest));
        LogCapture log;
        QVERIFY(!run(task));
        QCOMPARE(m_ended, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(task->failReason().contains("Java manifest"), qPrintable(task->failReason()));
        const QList<QThread *> threads = log.threadsLogging("Error while parsing JSON response:");
        QCOMPARE(threads.size(), 1);
        // Parsing on the calling thread would hold up its event loop; the logged message shows
        // where it really ran.
        QVERIFY(threads.first() != QThread::currentThread());
        verifyNothingInstalled();
    }

    // A manifest holds one record per file: tens of megabytes are no runtime's manifest.
    void refusesManifestPastItsCap()
    {
        // The text alone is 16 × 1024 × 1024 = 16,777,216 bytes, and the JSON around it takes the
        // document past 16 MiB. Its checksum matches, so that can't be the reason for the refusal.
        const auto task = manifestTask({{"padding", QString(16 * 1024 * 1024, QLatin1Char('x'))}});
        // The job fetches a refused reply three times over, megabytes each time.
        QVERIFY(!run(task, 60000));
        QVERIFY2(task->failReason().contains("bytes allowed for it"), qPrintable(task->failReason()));
        verifyNothingInstalled();
    }

    void abortsManifestDuringFiles()
    {
        server().on("/files/java", TestHttpReply::ok(RuntimeFixtures::javaScript()).cutAfter(5).stalled());
        const auto task = manifestTask({{"bin/java", fileRecord(server().url("/files/java"),
                                                                RuntimeFixtures::sha1(RuntimeFixtures::javaScript()))},
                                        {"lib", folderRecord()}});
        TaskEndRecorder recorder(task.get());
        task->start();
        // The file is requested only after its address has been read from the manifest, so this
        // hit proves that the task has reached its second stage.
        QTRY_COMPARE(server().hits("/files/java"), 1);
        QVERIFY(task->abort());
        // Compared without waiting: the end has to be reported before abort() returns.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        verifyNothingInstalled();
    }

    void releasedManifestTaskLeavesNothing()
    {
        server().on("/files/java", TestHttpReply::ok(RuntimeFixtures::javaScript()).cutAfter(5).stalled());
        auto task = manifestTask({{"bin/java", fileRecord(server().url("/files/java"),
                                                          RuntimeFixtures::sha1(RuntimeFixtures::javaScript()))}});
        task->start();
        // Without this wait the task could be released before it had written anything, and the
        // empty listing at the end would prove nothing.
        QTRY_COMPARE(server().hits("/files/java"), 1);
        // The download under way.
        QVERIFY(!TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed).isEmpty());
        // Drops the test's reference to a running task without calling abort(). Destroying it has
        // to stop the download and clear its files; the check below retries because that may take
        // a few turns of the event loop.
        task.reset();
        QTRY_COMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), QStringList());
    }
};

// Runs with a QCoreApplication: the tests need its event loop but no display.
QTEST_GUILESS_MAIN(RuntimeDownloadTest)
#include "RuntimeDownloadTest.moc"
