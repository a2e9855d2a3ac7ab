/*
 * Exports small instance folders with ExportToZipTask and checks how the task ends, what the
 * archive holds and what is left in the output's folder. The task works in the background: each
 * test attaches its recorder or spy before start() and then lets the event loop run until the end
 * is reported. Failures are provoked with missing files and a file size limit, and interruption
 * with abort(), destruction of the task and a child process that kills itself. A recurring check
 * lists the files beside the output, because an unfinished archive must not stay there.
 */
#include "core/archive/ExportToZipTask.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/core/archive/PoolBlocker.h"

#include <QTest>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QProcess>
#include <QSignalSpy>

#include <memory>
#include <optional>

using namespace ArchiveFixtures;
using ZLRZip::ExportToZipTask;

namespace {

// Enough files in source that their export is still running when the test acts on it.
QFileInfoList makeManyFiles(const QString &source)
{
    QFileInfoList files;
    // Each file holds its own number, so the files are tiny and the time goes into their count. An
    // empty list means that a write failed, and callers check for it before they start the task.
    for (int i = 0; i < 2000; ++i) {
        const QString path = source + QStringLiteral("/%1.txt").arg(i);
        if (!TestFiles::write(path, QByteArray::number(i)))
            return {};
        files.append(QFileInfo(path));
    }
    return files;
}

} // namespace

class ExportToZipTaskTest : public QObject {
    Q_OBJECT

private slots:
    void writesGeneratedEntriesThenFiles()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        // The instance folder was not created before, so this relies on TestFiles::write making
        // missing parent folders.
        QVERIFY(TestFiles::write(source + "/options.txt", "options"));
        QVERIFY(TestFiles::write(source + "/config/a.cfg", "a"));
        QVERIFY(TestFiles::write(source + "/secret.txt", "secret"));
        const QFileInfoList files{QFileInfo(source + "/options.txt"), QFileInfo(source + "/config/a.cfg"),
                                  QFileInfo(source + "/secret.txt")};
        const QString output = dir.filePath("export.zip");
        // The last argument is put before each path relative to the source: config/a.cfg becomes
        // overrides/config/a.cfg. Names of generated files are taken as they are, without it.
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files, "overrides/");
        task->addGeneratedFile("modrinth.index.json", "{\"old\":1}");
        // A second generated file of the same name replaces the first, so the archive holds this
        // entry once, with {} as its content.
        task->addGeneratedFile("modrinth.index.json", "{}");
        // This is also the name options.txt gets from the prefix. A generated file does not
        // displace one from disk, so the archive holds both entries.
        task->addGeneratedFile("overrides/options.txt", "generated");
        // Skipped paths are relative to the source folder and carry no prefix.
        task->setSkippedPaths({"secret.txt"});
        TaskEndRecorder recorder(task.get());
        QSignalSpy statuses(task.get(), &Task::status);
        QVERIFY(task->isAbortable());
        task->start();
        // Read straight after start(), before any event is processed, so the task has to emit this
        // status from within start().
        QCOMPARE(statuses.first().at(0).toString(), QString("Adding files..."));
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        // The skipped file still counts.
        QCOMPARE(task->progressCurrent(), 3);
        QCOMPARE(task->progressTotal(), 3);

        // The list keeps repeated names, which a lookup by name cannot show. The 4 entries are
        // modrinth.index.json once, overrides/options.txt twice and overrides/config/a.cfg once;
        // secret.txt is left out.
        QStringList order;
        const auto entries = readArchive(output, &order);
        // Generated entries come first, in no particular order, then the files in list order.
        QCOMPARE(order.size(), 4);
        QCOMPARE(order.count("overrides/options.txt"), 2);
        QCOMPARE(order.last(), QString("overrides/config/a.cfg"));
        QCOMPARE(entries.value("modrinth.index.json"), QByteArray("{}"));
        QCOMPARE(entries.value("overrides/config/a.cfg"), QByteArray("a"));
        QVERIFY(!entries.contains("overrides/secret.txt"));
    }

    void followsLinksWhenAsked_data()
    {
        QTest::addColumn<bool>("followLinks");
        // Only the start of what the archive gives for the entry: the target of a kept link lies
        // in a temporary directory, so its full text differs between runs.
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("following links") << true << QByteArray("target contents");
        QTest::newRow("keeping links") << false << QByteArray("link to ");
    }

    void followsLinksWhenAsked()
    {
        QFETCH(bool, followLinks);
        QFETCH(QByteArray, stored);
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        QVERIFY(TestFiles::write(dir.filePath("elsewhere.txt"), "target contents"));
        // The folder would otherwise not exist, since only a link goes into it and QFile::link
        // makes no folders.
        QVERIFY(QDir().mkpath(source));
        QVERIFY(QFile::link(dir.filePath("elsewhere.txt"), source + "/linked.txt"));
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(
            output, QDir(source), QFileInfoList{QFileInfo(source + "/linked.txt")}, QString(), followLinks);
        TaskEndRecorder recorder(task.get());
        task->start();
        QTRY_VERIFY(recorder.ended());
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QVERIFY(readArchive(output).value("linked.txt").startsWith(stored));
    }

    // A failed export leaves the folder as it was: no file of the name when there was none, and
    // an earlier export under it untouched (the user confirmed overwriting it, not losing it).
    void failuresLeaveTheFolderAsItWas_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("error"); // %S: the source folder, %O: the output
        const QList<std::pair<const char *, QString>> causes{
            {"missing source folder", "Folder doesn't exist: %S"},
            {"unreadable file", "Could not read and compress gone.txt: File does not exist: %S/gone.txt"},
            {"full disk", "Cannot write the archive %O: File too large. The disk at "},
        };
        // Crosses each cause with both states of the output, so the 3 causes give 6 rows, such as
        // "full disk, earlier export".
        for (const auto &[cause, error] : causes) {
            for (const bool earlier : {false, true}) {
                const QString name = QStringLiteral("%1, %2").arg(cause, earlier ? "earlier export" : "new file");
                QTest::newRow(qPrintable(name)) << QString(cause) << earlier << error;
            }
        }
    }

    void failuresLeaveTheFolderAsItWas()
    {
        QFETCH(QString, cause);
        QFETCH(bool, earlier);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        // For the missing source folder this path is listed but nothing is written, and as no
        // other step creates the folder, it does not exist when the task starts.
        QFileInfoList files{QFileInfo(source + "/kept.txt")};
        if (cause != "missing source folder")
            QVERIFY(TestFiles::write(source + "/kept.txt", "kept"));
        // The file is listed but never created. It stands behind kept.txt, so the export fails
        // after it already had a file to add.
        if (cause == "unreadable file")
            files.append(QFileInfo(source + "/gone.txt"));
        // Larger than the disk takes below, so it could not have been written again.
        const QByteArray earlierExport = QByteArray("earlier export").repeated(10000);
        if (cause == "full disk") {
            // Bytes that do not compress, more than the disk takes.
            QByteArray noise;
            // A SHA-512 digest has 64 bytes, so 4096 rounds reach 262144 bytes, four times the
            // limit of 65536 set below. Hashing the counter gives the same bytes in every run.
            for (int i = 0; noise.size() < 256 * 1024; ++i)
                noise += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512);
            QVERIFY(TestFiles::write(source + "/world.dat", noise));
            files.append(QFileInfo(source + "/world.dat"));
        }
        const QString output = dir.filePath("export.zip");
        // This has to happen before the size limit is set: the earlier export has 14 * 10000 =
        // 140000 bytes, more than the 65536 allowed.
        if (earlier)
            QVERIFY(TestFiles::write(output, earlierExport));
        // Taken after the earlier export was written, so it holds export.zip or nothing. The
        // comparison at the end would also show a temporary file left beside the output; the
        // instance folder does not appear among files.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);

        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        TaskEndRecorder recorder(task.get());
        {
            // The limit exists only for the full disk rows, and the block ends it before the
            // results are checked. It is set before start() so that it covers everything the
            // worker writes.
            std::optional<FileSizeLimit> fullDisk;
            if (cause == "full disk")
                fullDisk.emplace(64 * 1024);
            task->start();
            QTRY_VERIFY(recorder.ended());
        }
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        // Filled in here because both paths are known only once the temporary directory exists.
        // Whatever the message adds after this text is not compared.
        const QString expected = error.replace("%S", source).replace("%O", output);
        QVERIFY2(task->failReason().startsWith(expected), qPrintable(task->failReason()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        if (earlier)
            QCOMPARE(TestFiles::read(output), earlierExport);
    }

    // Killed at any point, an export leaves under its name the earlier archive or the whole new
    // one, never a cut one; the next export removes what the killed one left beside it.
    void killedExportLeavesOldOrNew_data()
    {
        QTest::addColumn<int>("step"); // files reported before the kill; 0: not killed
        // The steps refer to the 200 files made below, so 1 and 200 are the first and last counts
        // that can be reported for a file.
        QTest::newRow("at the first file") << 1;
        QTest::newRow("half-way") << 100;
        QTest::newRow("at the last file") << 200;
        QTest::newRow("not killed") << 0;
    }

    void killedExportLeavesOldOrNew()
    {
        QFETCH(int, step);
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        QFileInfoList files;
        for (int i = 0; i < 200; ++i) {
            const QString path = source + QStringLiteral("/%1.dat").arg(i);
            // 64 digest bytes repeated 64 times give 4096 bytes per file, and each file differs
            // from the others.
            QVERIFY(TestFiles::write(path, QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512)
                                               .repeated(64)));
            files.append(QFileInfo(path));
        }
        const QString output = dir.filePath("export.zip");
        QVERIFY(makeArchive(output, {fileEntry("earlier.txt", "earlier")}));
        // The bytes are kept, not just the entries, so that any change to the earlier archive is
        // noticed.
        const QByteArray earlier = TestFiles::read(output);

        QProcess child;
        // For the run without a kill the helper gets 201, a count that 200 files never reach, so
        // it goes on to a normal exit.
        child.start(QStringLiteral(EXPORT_KILL_HELPER_PATH),
                    {output, source, QString::number(step > 0 ? step : files.size() + 1)});
        QVERIFY(child.waitForFinished(30000));
        // QProcess reports a child ended by a signal as CrashExit. This makes sure that the kill
        // really happened, or did not in the last row.
        QCOMPARE(child.exitStatus(), step > 0 ? QProcess::CrashExit : QProcess::NormalExit);
        // After a kill either outcome is accepted: the untouched bytes of the earlier archive, or
        // a new archive with all 200 files. Without a kill only the new archive will do.
        if (step == 0 || TestFiles::read(output) != earlier)
            QCOMPARE(readArchive(output).size(), files.size());

        // This second export runs in the test's own process and to its end. Afterwards export.zip
        // must be the only file in the folder, whatever the killed child left there.
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        TaskEndRecorder recorder(task.get());
        task->start();
        QTRY_VERIFY(recorder.ended());
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"export.zip"});
    }

    void abortsBeforeTheWorkerRuns()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("instance/a.txt"), "a"));
        const QString output = dir.filePath("export.zip");
        // Has to exist before start() and is released only after abort(), so that the abort comes
        // while the worker is still held back.
        PoolBlocker blocker;
        auto task = makeShared<ExportToZipTask>(output, QDir(dir.filePath("instance")),
                                                QFileInfoList{QFileInfo(dir.filePath("instance/a.txt"))});
        TaskEndRecorder recorder(task.get());
        task->start();
        QVERIFY(task->abort());
        blocker.release();
        // abort() returning true only means that the request was taken; the end is reported later,
        // through the event loop.
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QVERIFY(!QFileInfo::exists(output));
    }

    void abortsPartWay()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        const QFileInfoList files = makeManyFiles(source);
        QVERIFY(!files.isEmpty());
        const QString output = dir.filePath("export.zip");
        QVERIFY(TestFiles::write(output, "earlier export"));
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        TaskEndRecorder recorder(task.get());
        // Tells a request that was taken from one that came too late. Without it, an export that
        // finished early would show up only as a wrong end event.
        bool abortTaken = false;
        connect(task.get(), &Task::progress, this, [&abortTaken, &task](qint64 current) {
            // A count of 0 is passed over, so the abort falls after the export has handled a file.
            // If abort() refuses, the next progress signal tries again; once taken, it is not
            // repeated.
            if (current > 0 && !abortTaken)
                abortTaken = task->abort();
        });
        task->start();
        QTRY_VERIFY(recorder.ended());
        QVERIFY2(abortTaken, "the worker ended before the abort reached it");
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(TestFiles::read(output), QByteArray("earlier export"));
        // Beyond the untouched earlier export, no partly written archive may remain next to it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"export.zip"});
    }

    // The worker reads nothing of the task, and the task stops it and waits for it: when the
    // destructor returns, the worker has closed and removed its unfinished output.
    void destroyingTheRunningTaskStopsItsWorker()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        const QFileInfoList files = makeManyFiles(source);
        QVERIFY(!files.isEmpty());
        const QString output = dir.filePath("export.zip");
        // Held by a single owner, so that reset() below is certain to run the destructor at that
        // point.
        auto task = std::make_unique<ExportToZipTask>(output, QDir(source), files);
        QSignalSpy progress(task.get(), &Task::progress);
        task->start();
        // Waits until the worker has handled at least one file. wait() runs the event loop that
        // delivers progress, and 5 seconds without a signal fail the test instead of hanging it.
        while (task->progressCurrent() == 0)
            QVERIFY(progress.wait(5000));
        task.reset();
        // Checked without processing further events, so the clean-up must be complete when the
        // destructor returns and cannot depend on a later signal.
        QVERIFY(!QFileInfo::exists(output));
    }
};

QTEST_GUILESS_MAIN(ExportToZipTaskTest)
#include "ExportToZipTaskTest.moc"
