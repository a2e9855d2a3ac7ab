#include "core/archive/ExportToZipTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/core/archive/PoolBlocker.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QSignalSpy>

#include <memory>

using namespace ArchiveFixtures;
using ZLRZip::ExportToZipTask;

namespace {

// Enough files in source that their export is still running when the test acts on it.
QFileInfoList makeManyFiles(const QString &source)
{
    QFileInfoList files;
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
        QVERIFY(TestFiles::write(source + "/options.txt", "options"));
        QVERIFY(TestFiles::write(source + "/config/a.cfg", "a"));
        QVERIFY(TestFiles::write(source + "/secret.txt", "secret"));
        const QFileInfoList files{QFileInfo(source + "/options.txt"), QFileInfo(source + "/config/a.cfg"),
                                  QFileInfo(source + "/secret.txt")};
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files, "overrides/");
        task->addGeneratedFile("modrinth.index.json", "{\"old\":1}");
        task->addGeneratedFile("modrinth.index.json", "{}");
        task->addGeneratedFile("overrides/options.txt", "generated");
        task->setSkippedPaths({"secret.txt"});
        TaskEndRecorder recorder(task.get());
        QSignalSpy statuses(task.get(), &Task::status);
        QVERIFY(task->isAbortable());
        task->start();
        QCOMPARE(statuses.first().at(0).toString(), QString("Adding files..."));
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        // The skipped file still counts.
        QCOMPARE(task->progressCurrent(), 3);
        QCOMPARE(task->progressTotal(), 3);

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

    void failuresRemoveTheOutput_data()
    {
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<QString>("error"); // %S: the source folder
        QTest::newRow("missing source folder") << false << "Folder doesn't exist: %S";
        QTest::newRow("unreadable file")
            << true << "Could not read and compress gone.txt: File does not exist: %S/gone.txt";
    }

    void failuresRemoveTheOutput()
    {
        QFETCH(bool, sourceExists);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString source = dir.filePath("instance");
        if (sourceExists)
            QVERIFY(TestFiles::write(source + "/kept.txt", "kept"));
        const QFileInfoList files{QFileInfo(source + "/kept.txt"), QFileInfo(source + "/gone.txt")};
        const QString output = dir.filePath("export.zip");
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        TaskEndRecorder recorder(task.get());
        task->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(task->failReason(), error.replace("%S", source));
        QVERIFY(!QFileInfo::exists(output));
    }

    void abortsBeforeTheWorkerRuns()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("instance/a.txt"), "a"));
        const QString output = dir.filePath("export.zip");
        PoolBlocker blocker;
        auto task = makeShared<ExportToZipTask>(output, QDir(dir.filePath("instance")),
                                                QFileInfoList{QFileInfo(dir.filePath("instance/a.txt"))});
        TaskEndRecorder recorder(task.get());
        task->start();
        QVERIFY(task->abort());
        blocker.release();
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
        auto task = makeShared<ExportToZipTask>(output, QDir(source), files);
        TaskEndRecorder recorder(task.get());
        bool abortTaken = false;
        connect(task.get(), &Task::progress, this, [&abortTaken, &task](qint64 current) {
            if (current > 0 && !abortTaken)
                abortTaken = task->abort();
        });
        task->start();
        QTRY_VERIFY(recorder.ended());
        QVERIFY2(abortTaken, "the worker ended before the abort reached it");
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QVERIFY(!QFileInfo::exists(output));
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
        auto task = std::make_unique<ExportToZipTask>(output, QDir(source), files);
        QSignalSpy progress(task.get(), &Task::progress);
        task->start();
        while (task->progressCurrent() == 0)
            QVERIFY(progress.wait(5000));
        task.reset();
        QVERIFY(!QFileInfo::exists(output));
    }
};

QTEST_GUILESS_MAIN(ExportToZipTaskTest)
#include "ExportToZipTaskTest.moc"
