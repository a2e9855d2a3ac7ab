/*
 * Tests links made through a separate helper process that answers with one outcome per link. A
 * test sets the process-wide helper options with HelperOverride, builds a create_link from its
 * paths and starts the run. runToEnd lets the event loop bring the finish signal, while
 * runOnWorker moves blocking calls to a second thread. Afterwards the object's results, error text
 * and signals are compared with what is expected, often with what lies on disk too. The fake
 * helper learns how to misbehave from environment variables, which init clears before the next
 * test.
 */
#include "core/files/FileCopy.h"
#include "core/files/links/FileLink.h"
#include "platform/FileSystemQueries.h"
#include "tests/common/TestFiles.h"

#include <QThread>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>

// The real helper and the misbehaving one, built beside this test.
#ifndef VELTRANE_FILELINK_PATH
#error "VELTRANE_FILELINK_PATH must name the built link helper"
#endif
#ifndef FAKE_LINK_HELPER_PATH
#error "FAKE_LINK_HELPER_PATH must name the built fake link helper"
#endif

namespace {

// Points privileged runs at a helper for the life of the object.
class HelperOverride {
public:
    // The options are global, not held per run, so this object must outlive the run it steers.
    // Tests declare it before the create_link, which is therefore destroyed first. With always
    // set, run() goes to the helper even where plain linking would work.
    explicit HelperOverride(const QString &path, bool always = false, int timeoutMs = 20000)
    {
        FS::PrivilegedLinkOptions options;
        options.helperPath = path;
        options.alwaysPrivileged = always;
        options.helperTimeoutMs = timeoutMs;
        FS::setPrivilegedLinkOptions(options);
    }
    // Puts back the default options, not those found at construction, so overrides must not be
    // nested: the end of the inner one would cancel the outer one as well.
    ~HelperOverride() { FS::setPrivilegedLinkOptions({}); }
};

// Both macros must expand to quoted string literals, as QStringLiteral takes nothing else.
const QString realHelper = QStringLiteral(VELTRANE_FILELINK_PATH);
const QString fakeHelper = QStringLiteral(FAKE_LINK_HELPER_PATH);

// Starts the privileged run and carries on when it ends, as code on the interface thread
// does. False when it never ended.
bool runToEnd(FS::create_link &links)
{
    // The spy must exist before the run starts. Its wait() counts only signals that arrive while
    // it waits, so a finish emitted inside runPrivileged itself would give false here.
    QSignalSpy finished(&links, &FS::create_link::finishedPrivileged);
    links.runPrivileged(QString());
    // 30 seconds outlast the default helper limit of 20, so a stuck helper shows up as a failed
    // run with an error text, not as one that never ended. The count rejects a run that has
    // finished twice by then.
    return finished.wait(30000) && finished.count() == 1;
}

// Runs work on a thread of its own, as synchronous copies run, and waits for it to end.
bool runOnWorker(const std::function<void()> &work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    QSignalSpy finished(worker.get(), &QThread::finished);
    worker->start();
    // The wait spins the event loop of the calling thread, which stays live while the work blocks
    // elsewhere. Callers read the locals filled by their work only after this has returned true,
    // so the two threads do not share them at the same time.
    return finished.wait(30000);
}

} // namespace

class PrivilegedLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before every test function and every data row, so a mode set by one
        // test does not reach the helper of the next.
        qunsetenv("VELTRANE_FAKE_HELPER_MODE");
        qunsetenv("VELTRANE_FAKE_HELPER_REPORT");
    }

    void helperMakesSymbolicLinks()
    {
        const HelperOverride helper(realHelper);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inner")));
        // Neither new nor new/sub exists yet, so the run has to make the parent folders too.
        // Without recursion the folder becomes a single link, and new/folder/inner is reached
        // through it.
        FS::create_link links({{dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("new/sub/file"))},
                               {dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("new/folder"))}});
        links.setRecursive(false);
        QSignalSpy linkedSpy(&links, &FS::create_link::fileLinked);
        QVERIFY(runToEnd(links));
        QVERIFY2(links.privilegedSucceeded(), qPrintable(links.privilegedError()));
        QCOMPARE(linkedSpy.count(), 2);
        QCOMPARE(links.linked(), 2);
        QCOMPARE(links.results().size(), 2);
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("new/sub/file"))).symLinkTarget(), dir.filePath(QStringLiteral("file")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("new/folder/inner"))).isDir());
    }

    void helperMakesHardLinks()
    {
        const HelperOverride helper(realHelper);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/a/file")), "x"));
        // With hard links the folder is walked and its files are linked one by one, so src/a/file
        // must turn up as dst/a/file.
        FS::create_link links(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        links.setUseHardLinks(true);
        QVERIFY(runToEnd(links));
        QVERIFY2(links.privilegedSucceeded(), qPrintable(links.privilegedError()));
        const QString linked = dir.filePath(QStringLiteral("dst/a/file"));
        QVERIFY(!QFileInfo(linked).isSymLink());
        // Two names for one file: the source and the new link. A plain copy would count 1.
        QCOMPARE(FileSystemQueries::hardLinkCount(linked), quint64(2));
    }

    void helperReportsEachFailedLink()
    {
        const HelperOverride helper(realHelper);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("one")), "1"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("two")), "2"));
        // Occupies the first destination, so the first pair fails while the second can still be
        // made.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("out/one")), "in the way"));
        FS::create_link links({{dir.filePath(QStringLiteral("one")), dir.filePath(QStringLiteral("out/one"))},
                               {dir.filePath(QStringLiteral("two")), dir.filePath(QStringLiteral("out/two"))}});
        links.setRecursive(false);
        QSignalSpy failedSpy(&links, &FS::create_link::linkFailed);
        QVERIFY(runToEnd(links));
        QVERIFY(!links.privilegedSucceeded());
        QCOMPARE(failedSpy.count(), 1);
        // Argument 3 of linkFailed is the error number and argument 2 its text; both have to
        // survive the trip from the helper process.
        QCOMPARE(failedSpy.first().at(3).toInt(), int(EEXIST));
        QVERIFY(!failedSpy.first().at(2).toString().isEmpty());
        // A failed link has a result as well, so two pairs give two results but only one link. The
        // helper goes on after a failure, whereas an unprivileged run stops at the first one.
        QCOMPARE(links.results().size(), 2);
        QCOMPARE(links.linked(), 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/two"))).isSymLink());
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("out/one"))), QByteArray("in the way"));
    }

    // Copies and link runs are synchronous: on a worker they wait for the helper there.
    void forcedPrivilegedPathServesTheCopy()
    {
        // Forces the helper although the temporary folder is writable, so the copy and the link
        // run both take the privileged path.
        const HelperOverride helper(realHelper, true);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/file")), "x"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("target")), "t"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("src/link"))));
        bool copied = false;
        bool linked = false;
        QString error;
        qsizetype results = 0;
        // The checks stay on the test thread: the worker only stores its outcome in locals. The
        // copy comes first because it makes the dst folder that the second link goes into.
        QVERIFY(runOnWorker([&] {
            FS::copy copier(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
            copied = copier.run(false);
            FS::create_link links(dir.filePath(QStringLiteral("src/file")), dir.filePath(QStringLiteral("dst/file-link")));
            linked = links.run(QString(), false);
            error = links.privilegedError();
            results = links.results().size();
        }));
        QVERIFY(copied);
        // The copy keeps src/link as a link with its old target and does not copy the target's
        // content.
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("dst/link"))).symLinkTarget(), dir.filePath(QStringLiteral("target")));
        QVERIFY2(linked, qPrintable(error));
        QCOMPARE(results, 1); // only a privileged run has results
    }

    // Interface code carries on from finishedPrivileged; a wait there would spin a nested
    // event loop, so it is refused before anything starts.
    void interfaceThreadNeverWaits()
    {
        const HelperOverride helper(realHelper);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a")), "a"));
        FS::create_link links(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QSignalSpy finishedSpy(&links, &FS::create_link::finishedPrivileged);
        // A refused wait must leave no trace: no finish signal, no link, and the object's single
        // run not used up, since the same object completes a real run below.
        QVERIFY(!links.waitForPrivileged(QString()));
        QVERIFY2(links.privilegedError().contains(QStringLiteral("interface thread")), qPrintable(links.privilegedError()));
        QCOMPARE(finishedSpy.count(), 0);
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("b"))).isSymLink());

        // The run itself ends through the event loop the interface thread already runs.
        QVERIFY(runToEnd(links));
        QVERIFY2(links.privilegedSucceeded(), qPrintable(links.privilegedError()));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("b"))).isSymLink());
    }

    void workerThreadWaitsForTheHelper()
    {
        const HelperOverride helper(realHelper);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a")), "a"));
        bool succeeded = false;
        QString error;
        int finished = 0;
        QVERIFY(runOnWorker([&] {
            FS::create_link links(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
            // The links object lives on the worker and is also the context of the connection, so
            // the counter is raised there, before the object goes out of scope.
            QObject::connect(&links, &FS::create_link::finishedPrivileged, &links, [&finished] { ++finished; });
            succeeded = links.waitForPrivileged(QString());
            error = links.privilegedError();
        }));
        QVERIFY2(succeeded, qPrintable(error));
        QCOMPARE(finished, 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("b"))).isSymLink());
    }

    void missingHelperFailsClearly()
    {
        QTemporaryDir dir;
        // The folder comes before the override here because the helper path is built from it.
        const HelperOverride helper(dir.filePath(QStringLiteral("no-such-helper")));
        FS::create_link links(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QSignalSpy finishedSpy(&links, &FS::create_link::finishedPrivileged);
        // A helper that cannot start still ends the run with the finish signal, carrying false.
        // Code that continues from that signal would otherwise wait forever.
        QVERIFY(runToEnd(links));
        QVERIFY(!links.privilegedSucceeded());
        QCOMPARE(finishedSpy.count(), 1);
        QCOMPARE(finishedSpy.first().first().toBool(), false);
        QVERIFY2(links.privilegedError().contains(QStringLiteral("Cannot start")), qPrintable(links.privilegedError()));
    }

    void badHelpersNeverReportSuccess_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("error");
        // The one row that succeeds: a reply may arrive in pieces, and splitting alone must not
        // count as an error.
        QTest::newRow("reply in two pieces") << QByteArray("split") << true << QString();
        QTest::newRow("never connects") << QByteArray("never-connect") << false << QStringLiteral("without sending results");
        QTest::newRow("reply cut short") << QByteArray("short") << false << QStringLiteral("before its results were complete");
        QTest::newRow("garbled reply") << QByteArray("garbled") << false << QStringLiteral("malformed");
        // The test asks for two pairs, so a well-formed reply with no records gives "0 records
        // where 2".
        QTest::newRow("no outcomes for the pairs") << QByteArray("empty") << false << QStringLiteral("0 records where 2");
        QTest::newRow("outcome for another path") << QByteArray("wrong-pair") << false << QStringLiteral("answered for");
    }

    void badHelpersNeverReportSuccess()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, succeeds);
        QFETCH(QString, error);
        const HelperOverride helper(fakeHelper);
        qputenv("VELTRANE_FAKE_HELPER_MODE", mode);
        QTemporaryDir dir;
        // These paths are never created. Only the reply is judged here, so even the successful row
        // leaves the disk unchecked.
        FS::create_link links({{dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))},
                               {dir.filePath(QStringLiteral("c")), dir.filePath(QStringLiteral("d"))}});
        links.setRecursive(false);
        QSignalSpy linkedSpy(&links, &FS::create_link::fileLinked);
        QVERIFY(runToEnd(links));
        QCOMPARE(links.privilegedSucceeded(), succeeds);
        // A reply counts as a whole or not at all: after a bad one there are no results and no
        // fileLinked signals, even if some records had arrived intact.
        QCOMPARE(links.results().size(), succeeds ? 2 : 0);
        QCOMPARE(linkedSpy.count(), succeeds ? 2 : 0);
        QVERIFY2(links.privilegedError().contains(error), qPrintable(links.privilegedError()));
    }

    void helperThatNeverEndsIsStopped()
    {
        // 300 ms keep the test short and lie far below the 30 seconds runToEnd waits, so the
        // helper limit is what ends the run.
        const HelperOverride helper(fakeHelper, false, 300);
        qputenv("VELTRANE_FAKE_HELPER_MODE", "hang");
        QTemporaryDir dir;
        FS::create_link links(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QVERIFY(runToEnd(links));
        QVERIFY(!links.privilegedSucceeded());
        QVERIFY2(links.privilegedError().contains(QStringLiteral("did not finish")), qPrintable(links.privilegedError()));
    }

    void serverTakesOneClientOfThisUserOnly()
    {
        const HelperOverride helper(fakeHelper);
        QTemporaryDir dir;
        const QString reportFile = dir.filePath(QStringLiteral("report"));
        qputenv("VELTRANE_FAKE_HELPER_MODE", "two-clients");
        qputenv("VELTRANE_FAKE_HELPER_REPORT", reportFile.toLocal8Bit());
        FS::create_link links(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QVERIFY(runToEnd(links));
        // Refusing the second client must not disturb the first, whose reply still completes the
        // run.
        QVERIFY2(links.privilegedSucceeded(), qPrintable(links.privilegedError()));
        const QByteArray report = TestFiles::read(reportFile);
        QVERIFY2(report.contains("second client refused"), report.constData());
        // Only the owner may touch the socket: no group or other bits.
        const QByteArray permissions = report.mid(report.indexOf("permissions ") + 12).split('\n').first();
        bool ok = false;
        // The 12 skipped above is the length of "permissions " with its space; the rest of that
        // line is read as hexadecimal. Zero is refused, so a report without usable bits cannot
        // pass the mask below.
        const int bits = permissions.toInt(&ok, 16);
        QVERIFY2(ok && bits != 0, report.constData());
        // The low byte holds the group and other bits: 7700 gives 0 and passes, 7770 gives 70 and
        // fails.
        QCOMPARE(bits & 0x00FF, 0);
    }

    void oneObjectMakesOnePrivilegedRun()
    {
        const HelperOverride helper(realHelper);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a")), "a"));
        FS::create_link links(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
        QVERIFY(runToEnd(links));
        QVERIFY2(links.privilegedSucceeded(), qPrintable(links.privilegedError()));
        // The second run must still send its finish signal, but with a failure and an error text.
        // Another privileged run needs a new object.
        QVERIFY(runToEnd(links));
        QVERIFY(!links.privilegedSucceeded());
        QVERIFY(!links.privilegedError().isEmpty());
    }
};

// Makes a QCoreApplication, which supplies the event loop without needing a display. The moc
// include has to follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PrivilegedLinkTest)
#include "PrivilegedLinkTest.moc"
