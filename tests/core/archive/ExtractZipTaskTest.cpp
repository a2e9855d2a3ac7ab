/*
 * Unpacks archives made by the fixtures with ExtractZipTask and checks the end event, the failure
 * text and the files found below the target. The task runs in the background, so recorders and
 * spies are attached before start() and the event loop runs until the end is recorded. The main
 * rule tested is all or nothing: after a failure, an abort or the destruction of a running task,
 * the target holds no files. The archives include entries that try to leave the target or hold
 * more data than they declare.
 */
#include "core/archive/ExtractZipTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/core/archive/PoolBlocker.h"

#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>

using namespace ArchiveFixtures;
using ZLRZip::ExtractZipTask;

namespace {

// An archive big enough that its extraction is still running when the test acts on it.
QString makeManyFiles(const QTemporaryDir &dir)
{
    QList<Entry> entries;
    // The 3000 tiny files have distinct names below f/, so each is written on its own and the
    // extraction takes many steps.
    for (int i = 0; i < 3000; ++i)
        entries.append(fileEntry(QStringLiteral("f/%1.txt").arg(i), QByteArray::number(i)));
    const QString archive = dir.filePath("many.zip");
    // An empty string stands for a failed creation; callers check for it before they start the
    // task.
    return makeArchive(archive, entries) ? archive : QString();
}

} // namespace

class ExtractZipTaskTest : public QObject {
    Q_OBJECT

private slots:
    void extractsBelowPrefix()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("pack.zip");
        QVERIFY(
            makeArchive(archive, {folderEntry("overrides/"), fileEntry("overrides/a.txt", "a"),
                                  fileEntry("overrides/sub/b.txt", "b"), fileEntry("manifest.json", "{}")}));
        const QString target = dir.filePath("out");
        // The prefix selects entries and is cut from their paths: overrides/sub/b.txt lands at
        // sub/b.txt below the target, and manifest.json, which is outside it, is not written.
        auto task = makeShared<ExtractZipTask>(archive, QDir(target), "overrides");
        TaskEndRecorder recorder(task.get());
        QSignalSpy statuses(task.get(), &Task::status);
        task->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(TestFiles::read(target + "/a.txt"), QByteArray("a"));
        QCOMPARE(TestFiles::read(target + "/sub/b.txt"), QByteArray("b"));
        QVERIFY(!QFileInfo::exists(target + "/manifest.json"));
        // Every entry counts, extracted or not.
        QCOMPARE(task->progressCurrent(), 4);
        QCOMPARE(task->progressTotal(), 3);
        QStringList texts;
        for (const auto &signal : statuses)
            texts.append(signal.at(0).toString());
        QCOMPARE(texts.first(), QString("Extracting files..."));
        // The status shows what remains after the prefix without its slash was cut, hence the
        // leading slash: overrides/sub/b.txt gives /sub/b.txt.
        QVERIFY2(texts.contains("Unpacking: /sub/b.txt"), qPrintable(texts.join(", ")));
        // A task that has ended has nothing to stop, so abort() must return false.
        QVERIFY(!task->abort());
    }

    void warnsAboutEmptyArchives()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("folders.zip");
        // The archive has entries, but they are all folders, and that counts as empty too. The
        // task succeeds and only leaves a warning.
        QVERIFY(makeArchive(archive, {folderEntry("a/"), folderEntry("a/b/")}));
        auto task = makeShared<ExtractZipTask>(archive, QDir(dir.filePath("out")));
        TaskEndRecorder recorder(task.get());
        task->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(task->warningList(), QStringList("Extracting empty archives seems odd..."));
    }

    void failures_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("error"); // %T: the output folder, %A: the archive
        // In each row with entries good.txt comes first, so something can already be extracted
        // when the bad entry is met, and the check for an empty target covers the undoing of it.
        QTest::newRow("zip entry ../evil.txt")
            << QList<Entry>{fileEntry("good.txt", "g"), fileEntry("../evil.txt", "e")}
            << "Extracting ../evil.txt was cancelled, because it was effectively outside of the target path %T";
        // Seen from the target, the link leads two levels up. The link itself is refused, before
        // anything could be written through it.
        QTest::newRow("zip symlink to ../../x")
            << QList<Entry>{fileEntry("good.txt", "g"), symlinkEntry("link", "../../x")}
            << "Failed to extract file link to %T/link: Cannot extract link: it links to ../../x, which is "
               "outside of %T";
        // The entry holds 1 << 20 = 1048576 bytes but declares 16. Extraction must stop on the
        // declared size instead of writing whatever the data inflates to.
        QTest::newRow("zip entry longer than it declares")
            << QList<Entry>{fileEntry("good.txt", "g"),
                            misdeclaredEntry("bomb.jar", QByteArray(1 << 20, 'x'), 16)}
            << "Failed to extract file bomb.jar to %T/bomb.jar: Cannot extract bomb.jar from %A: its data is "
               "longer than the 16 bytes it declares";
        // The empty list is the mark for this case: failures() then writes plain text under the
        // archive's name instead of making a zip.
        QTest::newRow("not an archive") << QList<Entry>() << "Failed to open archive file ";
    }

    void failures()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString archive = dir.filePath("hostile.zip");
        QVERIFY(entries.isEmpty() ? TestFiles::write(archive, "plain text") : makeArchive(archive, entries));
        const QString target = dir.filePath("out");
        auto task = makeShared<ExtractZipTask>(archive, QDir(target));
        TaskEndRecorder recorder(task.get());
        task->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        // The paths are filled in here because the temporary directory is not known when the rows
        // are made.
        error.replace("%T", target).replace("%A", archive);
        QVERIFY2(task->failReason().startsWith(error), qPrintable(task->failReason()));
        QCOMPARE(TestFiles::filesBelow(target), QStringList());
        // ../evil.txt seen from the out folder would land directly in the temporary directory,
        // where the check of the target would not find it.
        QVERIFY(!QFileInfo::exists(dir.filePath("evil.txt")));
    }

    void abortsBeforeTheWorkerRuns()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {fileEntry("a.txt", "a")}));
        const QString target = dir.filePath("out");
        // Must be made before start() and released after abort(); otherwise the worker could
        // unpack this one small file before the abort is asked for.
        PoolBlocker blocker;
        auto task = makeShared<ExtractZipTask>(archive, QDir(target));
        TaskEndRecorder recorder(task.get());
        task->start();
        QVERIFY(task->abort());
        blocker.release();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(TestFiles::filesBelow(target), QStringList());
    }

    void abortsPartWay()
    {
        QTemporaryDir dir;
        const QString archive = makeManyFiles(dir);
        QVERIFY(!archive.isEmpty());
        const QString target = dir.filePath("out");
        auto task = makeShared<ExtractZipTask>(archive, QDir(target));
        TaskEndRecorder recorder(task.get());
        bool abortTaken = false;
        connect(task.get(), &Task::progress, this, [&abortTaken, &task](qint64 current) {
            // Waits for a count above 0, so that files may already be on disk when the abort
            // comes, and asks again on later signals until abort() accepts.
            if (current > 0 && !abortTaken)
                abortTaken = task->abort();
        });
        task->start();
        QTRY_VERIFY(recorder.ended());
        QVERIFY2(abortTaken, "the worker ended before the abort reached it");
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(TestFiles::filesBelow(target), QStringList());
    }

    // The worker reads nothing of the task, and the task stops it and waits for it: when the
    // destructor returns, the worker has undone its work and written its last file.
    void destroyingTheRunningTaskStopsItsWorker()
    {
        QTemporaryDir dir;
        const QString archive = makeManyFiles(dir);
        QVERIFY(!archive.isEmpty());
        const QString target = dir.filePath("out");
        // A sole owner, so that reset() destroys the task at once and no other reference keeps it
        // alive.
        auto task = std::make_unique<ExtractZipTask>(archive, QDir(target));
        QSignalSpy progress(task.get(), &Task::progress);
        task->start();
        // Lets the event loop run until the first entry is counted. The test fails if no progress
        // comes within 5 seconds.
        while (task->progressCurrent() == 0)
            QVERIFY(progress.wait(5000));
        task.reset();
        // Nothing runs the event loop between the reset and this check, so the files must be gone
        // by the time the destructor returns.
        QCOMPARE(TestFiles::filesBelow(target), QStringList());
    }
};

QTEST_GUILESS_MAIN(ExtractZipTaskTest)
#include "ExtractZipTaskTest.moc"
