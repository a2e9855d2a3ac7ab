/*
 * Runs ExtractZipTask and ExportToZipTask from start() to their end signal and checks what is left
 * on disk. Their work happens on the global thread pool, so a test attaches an Ends recorder
 * before start() and then waits in the event loop. Two kinds of abort are covered: PoolBlocker
 * keeps a worker queued so that the abort comes first, and large inputs keep it busy so that the
 * abort arrives part way. A task that fails or is aborted must leave no extracted files and no
 * output archive behind.
 */
#include "core/archive/ArchiveReader.h"
#include "core/archive/ExportToZipTask.h"
#include "core/archive/ExtractZipTask.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"

#include <QtTest>

#include <archive_entry.h>

using namespace ArchiveFixtures;
using ZLRZip::ExportToZipTask;
using ZLRZip::ExtractZipTask;

namespace {

// Holds the only thread of the global pool, so that a task's worker stays queued until
// release().
class PoolBlocker {
public:
    PoolBlocker() : m_oldCount(QThreadPool::globalInstance()->maxThreadCount())
    {
        // Work left over from earlier tests must end first, or it could still occupy the pool next
        // to the blocking job.
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] {
            m_started.release();
            m_release.acquire();
        });
        // Returns only once the blocking job is really running. Without this wait, a task started
        // right afterwards might not be held back.
        m_started.acquire();
    }
    // Releases here too, so that a test which returns early from a failed check does not leave the
    // pool thread waiting for good. Then the old thread limit comes back for later tests.
    ~PoolBlocker()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_oldCount);
    }
    void release()
    {
        // Makes release() harmless to repeat: tests call it themselves and the destructor calls it
        // again.
        if (!m_released)
            m_release.release();
        m_released = true;
    }

private:
    int m_oldCount;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_release;
};

// Records a task's end signals; a task ends with exactly one of them.
struct Ends {
    // Create this before start(), because a spy records only the signals emitted after it was
    // attached.
    explicit Ends(Task *task)
        : succeeded(task, &Task::succeeded), failed(task, &Task::failed), aborted(task, &Task::aborted),
          finished(task, &Task::finished)
    {
    }
    // QSignalSpy::wait() reacts only to a new signal, so a task that has already finished is
    // caught by the count first. Otherwise the call would sit out the 5000 ms and report failure.
    bool wait() { return finished.count() > 0 || finished.wait(5000); }
    // Leaves out finished, which accompanies the other three. A sum of 2 would mean that, for
    // instance, an abort was followed by a failure.
    int count() const { return int(succeeded.count() + failed.count() + aborted.count()); }
    QSignalSpy succeeded;
    QSignalSpy failed;
    QSignalSpy aborted;
    QSignalSpy finished;
};

} // namespace

class ArchiveTasksTest : public QObject {
    Q_OBJECT

private slots:
    void extractTaskExtractsBelowPrefix()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("pack.zip");
        QVERIFY(
            makeArchive(archive, {folderEntry("overrides/"), fileEntry("overrides/a.txt", "a"),
                                  fileEntry("overrides/sub/b.txt", "b"), fileEntry("manifest.json", "{}")}));
        const QString target = dir.filePath("out");
        auto task = makeShared<ExtractZipTask>(archive, QDir(target), "overrides");
        Ends ends(task.get());
        QSignalSpy statuses(task.get(), &Task::status);
        task->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(TestFiles::read(target + "/a.txt"), QByteArray("a"));
        QCOMPARE(TestFiles::read(target + "/sub/b.txt"), QByteArray("b"));
        QVERIFY(!QFileInfo::exists(target + "/manifest.json"));
        // Every entry counts, extracted or not.
        QCOMPARE(task->progressCurrent(), 4);
        // The total of 3 equals the number of regular files in the archive, without the folder
        // entry that the current value includes.
        QCOMPARE(task->progressTotal(), 3);
        QStringList texts;
        for (const auto &signal : statuses)
            texts.append(signal.at(0).toString());
        QCOMPARE(texts.first(), QString("Extracting files..."));
        QVERIFY2(texts.contains("Unpacking: /sub/b.txt"), qPrintable(texts.join(", ")));
        // A task that has already ended refuses to abort.
        QVERIFY(!task->abort());
    }

    // Folders alone count as an empty archive. That is only a warning, and the task still
    // succeeds.
    void extractTaskWarnsAboutEmptyArchives()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("folders.zip");
        QVERIFY(makeArchive(archive, {folderEntry("a/"), folderEntry("a/b/")}));
        auto task = makeShared<ExtractZipTask>(archive, QDir(dir.filePath("out")));
        Ends ends(task.get());
        task->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QVERIFY(task->wasSuccessful());
        QCOMPARE(task->warningList(), QStringList("Extracting empty archives seems odd..."));
    }

    // In the first two rows good.txt comes before the refused entry, so the later check for an
    // empty target also shows that files extracted before the failure are removed.
    void extractTaskFailures_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("error");
        QTest::newRow("zip entry ../evil.txt")
            << QList<Entry>{fileEntry("good.txt", "g"), fileEntry("../evil.txt", "e")}
            << "Extracting ../evil.txt was cancelled, because it was effectively outside of the target path ";
        QTest::newRow("zip symlink to ../../x")
            << QList<Entry>{fileEntry("good.txt", "g"), symlinkEntry("link", "../../x")}
            << "Failed to extract file link to %1/link: File is outside root";
        // With no entries to pack, the test writes plain text under the archive's name instead.
        QTest::newRow("not an archive") << QList<Entry>() << "Failed to open archive file ";
    }

    void extractTaskFailures()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString archive = dir.filePath("hostile.zip");
        QVERIFY(entries.isEmpty() ? TestFiles::write(archive, "plain text") : makeArchive(archive, entries));
        const QString target = dir.filePath("out");
        auto task = makeShared<ExtractZipTask>(archive, QDir(target));
        Ends ends(task.get());
        task->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.failed.count(), 1);
        // Only the symlink row contains %1, which stands for the target folder known at run time.
        // The other texts are compared as they are, each as the start of the reason.
        QVERIFY2(task->failReason().startsWith(error.contains("%1") ? error.arg(target) : error),
                 qPrintable(task->failReason()));
        QCOMPARE(filesIn(target), QStringList());
        // From out, the name ../evil.txt would end up right here, beside the target folder.
        QVERIFY(!QFileInfo::exists(dir.filePath("evil.txt")));
    }

    void extractTaskAbortsBeforeTheWorkerRuns()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {fileEntry("a.txt", "a")}));
        const QString target = dir.filePath("out");
        // Has to exist before start(), so that the worker is queued behind the blocking job and
        // the abort is sure to come first.
        PoolBlocker blocker;
        auto task = makeShared<ExtractZipTask>(archive, QDir(target));
        Ends ends(task.get());
        task->start();
        QVERIFY(task->abort());
        // Lets the queued worker have its turn after the abort. The checks below then show that it
        // neither extracts anything nor adds a second end signal.
        blocker.release();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(filesIn(target), QStringList());
    }

    void extractTaskAbortsPartWay()
    {
        QTemporaryDir dir;
        QList<Entry> entries;
        // The entries are tiny but numerous, which gives the abort time to arrive while the worker
        // is still busy.
        for (int i = 0; i < 3000; ++i)
            entries.append(fileEntry(QStringLiteral("f/%1.txt").arg(i), QByteArray::number(i)));
        const QString archive = dir.filePath("many.zip");
        QVERIFY(makeArchive(archive, entries));
        const QString target = dir.filePath("out");
        auto task = makeShared<ExtractZipTask>(archive, QDir(target));
        Ends ends(task.get());
        bool aborted = false;
        // With this as the context object, the lambda runs in the test's thread, even if the
        // signal is emitted by the worker. It is therefore called only while ends.wait() runs the
        // event loop.
        connect(task.get(), &Task::progress, this, [&aborted, &task](qint64 current) {
            // Waits until there is some progress, so the abort does not come before the work.
            // After an accepted abort it does nothing more; a refused one is tried again at the
            // next signal.
            if (current > 0 && !aborted)
                aborted = task->abort();
        });
        task->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        // Tells a run that was too fast apart from a real fault in the abort handling, which the
        // next check covers.
        QVERIFY2(aborted, "the worker ended before the abort reached it");
        QCOMPARE(ends.aborted.count(), 1);
        QCOMPARE(filesIn(target), QStringList());
    }

    void exportTaskWritesGeneratedEntriesThenFiles()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        QVERIFY(TestFiles::write(source + "/options.txt", "options"));
        QVERIFY(TestFiles::write(source + "/config/a.cfg", "a"));
        QVERIFY(TestFiles::write(source + "/secret.txt", "secret"));
        const QFileInfoList files{QFileInfo(source + "/options.txt"), QFileInfo(source + "/config/a.cfg"),
                                  QFileInfo(source + "/secret.txt")};
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files, "overrides/");
        task->addGeneratedFile("modrinth.index.json", "{\"old\":1}");
        // Adding the same name again replaces the earlier content, so the archive ends up with {}
        // and a single entry of that name.
        task->addGeneratedFile("modrinth.index.json", "{}");
        task->addGeneratedFile("overrides/options.txt", "generated");
        // Skipped paths are relative to the source folder and do not include the overrides/ prefix
        // of the archive.
        task->setSkippedPaths({"secret.txt"});
        Ends ends(task.get());
        QSignalSpy statuses(task.get(), &Task::status);
        QVERIFY(task->isAbortable());
        task->start();
        // Checked with no event loop in between, so the first status has to be sent before start()
        // returns.
        QCOMPARE(statuses.first().at(0).toString(), QString("Adding files..."));
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        // The 3 matches the listed files, with the skipped secret.txt among them. The two
        // generated entries are not part of it, or the count would be 5.
        QCOMPARE(task->progressCurrent(), 3);
        QCOMPARE(task->progressTotal(), 3);

        QStringList order;
        const auto entries = readArchive(output, &order);
        // One index, options.txt twice and a.cfg make 4. A generated entry does not replace a file
        // from disk that gets the same name; both are stored.
        QCOMPARE(order.size(), 4);
        QCOMPARE(order.count("overrides/options.txt"), 2);
        QCOMPARE(order.indexOf("overrides/options.txt") < order.indexOf("overrides/config/a.cfg"), true);
        QCOMPARE(entries.value("modrinth.index.json"), QByteArray("{}"));
        QCOMPARE(entries.value("overrides/config/a.cfg"), QByteArray("a"));
        QVERIFY(!entries.contains("overrides/secret.txt"));
    }

    void exportTaskFollowsLinksWhenAsked_data()
    {
        QTest::addColumn<bool>("followLinks");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("following links") << true << QByteArray("target contents");
        // Only the start is compared, because the link target that follows is a path in the
        // temporary folder.
        QTest::newRow("keeping links") << false << QByteArray("link to ");
    }

    void exportTaskFollowsLinksWhenAsked()
    {
        QFETCH(bool, followLinks);
        QFETCH(QByteArray, stored);
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        // The link's target lies outside the source folder, so its contents can get into the
        // archive only through the link.
        QVERIFY(TestFiles::write(dir.filePath("elsewhere.txt"), "target contents"));
        QVERIFY(QDir().mkpath(source));
        QVERIFY(QFile::link(dir.filePath("elsewhere.txt"), source + "/linked.txt"));
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(
            output, QDir(source), QFileInfoList{QFileInfo(source + "/linked.txt")}, QString(), followLinks);
        Ends ends(task.get());
        task->start();
        QVERIFY(ends.wait());
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QVERIFY(readArchive(output).value("linked.txt").startsWith(stored));
    }

    // In the second row kept.txt is listed before gone.txt, so the task has a readable file to
    // pack before it fails. The archive begun by then must not stay behind.
    void exportTaskFailuresRemoveTheOutput_data()
    {
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing source folder") << false << "Folder doesn't exist";
        QTest::newRow("unreadable file")
            << true << "Could not read and compress gone.txt: File does not exist: ";
    }

    void exportTaskFailuresRemoveTheOutput()
    {
        QFETCH(bool, sourceExists);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Writing kept.txt is also what creates this folder. In the first row it is left out, and
        // the same file list is passed with no folder behind it.
        const QString source = dir.filePath("instance");
        if (sourceExists)
            QVERIFY(TestFiles::write(source + "/kept.txt", "kept"));
        const QFileInfoList files{QFileInfo(source + "/kept.txt"), QFileInfo(source + "/gone.txt")};
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        Ends ends(task.get());
        task->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(task->failReason().startsWith(error), qPrintable(task->failReason()));
        QVERIFY(!QFileInfo::exists(output));
    }

    void exportTaskAbortsBeforeTheWorkerRuns()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("instance/a.txt"), "a"));
        const QString output = dir.filePath("export.zip");
        PoolBlocker blocker;
        auto task = makeShared<ExportToZipTask>(output, QDir(dir.filePath("instance")),
                                                QFileInfoList{QFileInfo(dir.filePath("instance/a.txt"))});
        Ends ends(task.get());
        task->start();
        // Accepted although the worker has not begun; after the release it must end as aborted and
        // leave no output file.
        QVERIFY(task->abort());
        blocker.release();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.aborted.count(), 1);
        QVERIFY(!QFileInfo::exists(output));
    }

    void exportTaskAbortsPartWay()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        QFileInfoList files;
        // As in the extraction test, the number of files is what keeps the worker busy long enough
        // for the abort to reach it.
        for (int i = 0; i < 2000; ++i) {
            const QString path = source + QStringLiteral("/%1.txt").arg(i);
            QVERIFY(TestFiles::write(path, QByteArray::number(i)));
            files.append(QFileInfo(path));
        }
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        Ends ends(task.get());
        bool aborted = false;
        connect(task.get(), &Task::progress, this, [&aborted, &task](qint64 current) {
            if (current > 0 && !aborted)
                aborted = task->abort();
        });
        task->start();
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        QVERIFY2(aborted, "the worker ended before the abort reached it");
        QCOMPARE(ends.aborted.count(), 1);
        // An archive written only in part must be deleted, so that it cannot be mistaken for a
        // finished export.
        QVERIFY(!QFileInfo::exists(output));
    }
};

// The QCoreApplication created here provides the event loop that QSignalSpy::wait() and signals
// from worker threads depend on.
QTEST_GUILESS_MAIN(ArchiveTasksTest)
#include "ArchiveTasksTest.moc"
