/*
 * Runs the tasks that import, copy and delete worlds against folders in a temporary directory. A
 * test builds worlds or archives with fixtures, gets a task from a WorldList or constructs one
 * itself, connects a TaskEndRecorder and only then starts the task. Once the event loop has
 * brought the ending signals, the test compares them with the list's rows and with what lies on
 * disk. Failure cases also check that nothing half-made stays behind.
 */
#include "minecraft/world/CopyWorldTask.h"
#include "minecraft/world/DeleteWorldTask.h"
#include "minecraft/world/InstallWorldTask.h"
#include "minecraft/world/WorldList.h"

#include "minecraft/world/LevelData.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/core/archive/PoolBlocker.h"
#include "tests/minecraft/world/WorldFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace WorldFixtures;
using ArchiveFixtures::Entry;

namespace {

// Lists files as well as folders. Hidden entries are included so that a leftover such as
// .world-copy makes a comparison fail, and sorting by name gives the expected lists a fixed order.
QStringList folders(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the task to its end; the recorder then holds its ending signals.
void runToEnd(Task &task, TaskEndRecorder &recorder)
{
    task.start();
    // Keeps the event loop turning while it waits, so queued signals can arrive. A timeout leaves
    // only this helper; the caller then goes on to its own comparisons.
    QTRY_VERIFY(recorder.ended());
}

} // namespace

// Qt Test fills a table from each slot ending in _data and runs the slot of the same name once per
// row.
class WorldTaskTest : public QObject {
    Q_OBJECT

private slots:
    void installImportsArchive_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<QString>("failure"); // empty: succeeds
        // The entries of the saves folder afterwards, in name order. On success the last one must
        // be the folder the import made.
        QTest::addColumn<QStringList>("saved");

        using namespace ArchiveFixtures;
        const Entry level = fileEntry("Survival Island/level.dat", levelDat(Level{"Island"}));
        // The readme lies outside the world's folder, so a successful import must leave it out.
        const QList<Entry> world{fileEntry("readme.txt", "beside the world"), level,
                                 fileEntry("Survival Island/region/r.0.0.mca", "region")};
        QTest::newRow("world one level down") << world << false << "" << QStringList{"Island"};
        // Island is already there, so the import has to go to Island(1) and leave the first world
        // alone.
        QTest::newRow("name taken") << world << true << "" << QStringList{"Island", "Island(1)"};
        QTest::newRow("no level.dat") << QList<Entry>{fileEntry("w/readme.txt", "x")} << false
                                      << "Failed to import world." << QStringList{};
        // The path climbs three levels from the world's folder, which is two above the archive's
        // top. The reported reason must contain the entry as written.
        QTest::newRow("zip-slip") << QList<Entry>{level, fileEntry("Survival Island/../../../evil.txt", "x")} << false
                                  << "Survival Island/../../../evil.txt" << QStringList{};
        // With level.dat at the top, the world is the whole archive, so the absolute entry cannot
        // pass for a file beside the world's folder.
        QTest::newRow("absolute entry")
            << QList<Entry>{fileEntry("level.dat", levelDat(Level{"Island"})), fileEntry("/evil.txt", "x")} << false
            << "/evil.txt" << QStringList{};
        // An ordinary file stands before the link, yet the expected list is empty: entries that
        // precede the refused one must not stay either.
        QTest::newRow("symbolic link")
            << QList<Entry>{level, fileEntry("Survival Island/a.txt", "a"), symlinkEntry("Survival Island/up", "../..")}
            << false << "Survival Island/up" << QStringList{};
    }

    void installImportsArchive()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, nameTaken);
        QFETCH(QString, failure);
        QFETCH(QStringList, saved);
        QTemporaryDir dir;
        // The archive gets a folder of its own, so the last check can tell whether anything was
        // unpacked beside it.
        const QString archive = dir.filePath("download/world.zip");
        QVERIFY(QDir().mkpath(dir.filePath("download")));
        QVERIFY(ArchiveFixtures::makeArchive(archive, entries));
        const QString saves = dir.filePath("saves");
        // Only here does the test itself create the saves folder. In the other rows it must still
        // exist at the end, even after a failure.
        if (nameTaken)
            QVERIFY(writeWorld(saves + "/Island", Level{"Island"}));
        // The test never calls reload(), so worlds() has to be up to date by the time the task has
        // ended.
        WorldList list(saves, nullptr);

        auto task = list.makeInstallTask(QFileInfo(archive));
        TaskEndRecorder recorder(task.get());
        runToEnd(*task, recorder);
        if (failure.isEmpty()) {
            QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
            // With the name taken, saved.last() is "Island(1)", so the files are looked for in the
            // new folder and not in the one from the setup.
            const QString made = saves + "/" + saved.last();
            QCOMPARE(TestFiles::filesBelow(made), (QStringList{"level.dat", "region/r.0.0.mca"}));
            QCOMPARE(folderNames(list.worlds()), saved);
        } else {
            QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
            QVERIFY2(task->failReason().contains(failure), qPrintable(task->failReason()));
            QCOMPARE(list.rowCount(), 0);
        }
        QCOMPARE(folders(saves), saved);
        // An entry that climbed out of saves into the temporary folder would add a name here.
        QCOMPARE(folders(dir.path()), (QStringList{"download", "saves"}));
        QCOMPARE(folders(dir.filePath("download")), QStringList{"world.zip"});
    }

    void installFailsWhereSavesFolderIsAFile()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("world.zip");
        QVERIFY(ArchiveFixtures::makeArchive(archive, {ArchiveFixtures::fileEntry("w/level.dat", levelDat(Level{"W"}))}));
        WorldList list(dir.filePath("saves"), nullptr);
        QVERIFY(TestFiles::write(dir.filePath("file"), "a file where the saves folder should be"));

        // Constructed directly, because the target has to differ from the folder the list was made
        // for.
        InstallWorldTask task(&list, QFileInfo(archive), dir.filePath("file"));
        TaskEndRecorder recorder(&task);
        runToEnd(task, recorder);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(task.failReason(), QString("Failed to import world."));
        QCOMPARE(TestFiles::read(dir.filePath("file")), QByteArray("a file where the saves folder should be"));
    }

    void copyMakesRenamedCopy_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("levelName");
        QTest::newRow("new name") << "Backup" << "Backup" << "Backup";
        // The folder name is taken by the source itself, so the copy's folder gets "(1)" while the
        // name stored in level.dat stays unnumbered.
        QTest::newRow("its own name") << "My World" << "My World(1)" << "My World";
    }

    void copyMakesRenamedCopy()
    {
        QFETCH(QString, newName);
        QFETCH(QString, folder);
        QFETCH(QString, levelName);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        // The last argument adds an icon, which the copy must bring along.
        QVERIFY(writeWorld(saves + "/My World", Level{"My World", 5, 0, 3, {}}, true));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        // The name may arrive only after reload() has returned, hence the wait.
        QTRY_COMPARE(list.index(0, 0).data().toString(), QString("My World"));
        // The list has one row, so 1 is just past its end and must give no task.
        QVERIFY(!list.makeCopyTask(1, newName));

        auto task = list.makeCopyTask(0, newName);
        TaskEndRecorder recorder(task.get());
        runToEnd(*task, recorder);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(task->detailsText(), newName);
        QCOMPARE(task->progressCurrent(), 1);
        QCOMPARE(storedLevelName(saves + "/" + folder), levelName);
        // The source keeps its name: only the copy's level.dat is rewritten.
        QCOMPARE(storedLevelName(saves + "/My World"), QString("My World"));
        QVERIFY(QFileInfo(saves + "/" + folder + "/icon.png").isFile());
        QCOMPARE(list.rowCount(), 2);
    }

    void copyFailure_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("reason"); // after "Failed to copy world."; "…" ends a start
        // %T stands for the target folder and %S for the world being copied. The test fills them
        // in, as both paths lie in a temporary directory.
        QTest::newRow("target is a file") << "target" << "Cannot create the folder %T/.world-copy";
        QTest::newRow("level.dat gone") << "source" << "";
        QTest::newRow("full disk") << "disk" << "Cannot copy %S to %T/.world-copy: … The disk at ";
    }

    void copyFailure()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/My World", Level{"My World"}));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        // Each breakage is set up after reload(), so the list still holds the world as it was when
        // intact.
        QString target = saves;
        if (breakage == "target") {
            target = dir.filePath("file");
            QVERIFY(TestFiles::write(target, "a file where a folder should be"));
        } else if (breakage == "source") {
            QVERIFY(QFile::remove(saves + "/My World/level.dat"));
        } else {
            // At 256 KiB this file is four times the limit of 64 KiB set below, so the copy has to
            // stop partway.
            QVERIFY(TestFiles::write(saves + "/My World/region/r.1.0.mca", QByteArray(256 * 1024, 'r')));
        }

        CopyWorldTask task(&list, list.worlds().first().source(), target, "Copy");
        TaskEndRecorder recorder(&task);
        {
            // The limit must hold only in the "disk" row and only while the task runs; the block
            // ends it before the checks.
            std::optional<FileSizeLimit> fullDisk;
            if (breakage == "disk")
                fullDisk.emplace(64 * 1024);
            runToEnd(task, recorder);
        }
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        // The system's own words between the two parts differ with the library.
        const QStringList parts = QString("Failed to copy world. " + reason)
                                      .replace("%T", target)
                                      .replace("%S", list.worlds().first().source().absoluteFilePath())
                                      .trimmed()
                                      .split(QString::fromUtf8("…"));
        const QString reported = task.failReason();
        QVERIFY2(reported.startsWith(parts.first()) && reported.contains(parts.last()), qPrintable(reported));
        QCOMPARE(folders(saves), QStringList{"My World"});
        QCOMPARE(folders(dir.path()), breakage == "target" ? (QStringList{"file", "saves"}) : QStringList{"saves"});
    }

    void destroyedCopyTaskStaysSilent()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/My World", Level{"My World"}));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        // Lets work from reload() finish and delivers its events first, so that only the copy is
        // in play below.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        {
            // Keeps the pool busy, so the copy cannot have run before the task is destroyed.
            PoolBlocker blocker;
            auto task = std::make_unique<CopyWorldTask>(&list, list.worlds().first().source(), saves, "Backup");
            TaskEndRecorder recorder(task.get());
            task->start();
            // The copy is still queued: going away lets it finish first.
            task.reset();
            // A signal queued before the destruction would be delivered here and show up in the
            // recorder.
            QCoreApplication::processEvents();
            QVERIFY(recorder.events.isEmpty());
        }
        // Silence does not mean cancelled: the copy is complete, with its new name stored.
        QCOMPARE(storedLevelName(saves + "/Backup"), QString("Backup"));
    }

    void deleteRemovesRowThroughTrash()
    {
        QTemporaryDir dir;
        // Puts the trash below the temporary directory, where the test can take the world out
        // again.
        const TrashScope trash(dir.path(), TrashScope::Trash::Present);
        const QString saves = dir.filePath("saves");
        // With three worlds and the middle one deleted, a wrong row or an index off by one shows
        // in the remaining names.
        for (const QString name : {"A", "B", "C"})
            QVERIFY(writeWorld(saves + "/" + name, Level{name}));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        QTRY_COMPARE(list.index(1, 0).data().toString(), QString("B"));
        // The spies start after reload(), so the counts of exactly one below belong to the
        // deletion.
        QSignalSpy changed(&list, &WorldList::changed);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        // Valid rows are 0 to 2, so 3 is the first index that must give no task.
        QVERIFY(!list.makeDeleteTask(3));

        auto task = list.makeDeleteTask(1);
        TaskEndRecorder recorder(task.get());
        runToEnd(*task, recorder);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(task->detailsText(), QString("B"));
        QCOMPARE(folderNames(list.worlds()), (QStringList{"A", "C"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(folders(saves), (QStringList{"A", "C"}));

        // Undone from the trash, the world comes back whole.
        QVERIFY(QDir().rename(trash.filesFolder() + "/B", saves + "/B"));
        QVERIFY(list.reload());
        QTRY_COMPARE(list.index(1, 0).data().toString(), QString("B"));
        QCOMPARE(TestFiles::filesBelow(saves + "/B"), (QStringList{"level.dat", "region/r.0.0.mca"}));
    }

    void deleteFailureKeepsRows_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("level.dat gone") << "level.dat";
        QTest::newRow("file where the world folder was") << "file";
    }

    void deleteFailureKeepsRows()
    {
        QFETCH(QString, breakage);
        QTemporaryDir dir;
        const TrashScope trash(dir.path(), TrashScope::Trash::Present);
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/A", Level{"A"}));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        // The world is broken after the list has read it, so row 0 still exists and a task can be
        // made for it.
        if (breakage == "file") {
            QVERIFY(QDir(saves + "/A").removeRecursively());
            QVERIFY(TestFiles::write(saves + "/A", "not a world"));
        } else {
            QVERIFY(QFile::remove(saves + "/A/level.dat"));
        }
        QSignalSpy changed(&list, &WorldList::changed);

        auto task = list.makeDeleteTask(0);
        TaskEndRecorder recorder(task.get());
        runToEnd(*task, recorder);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(task->failReason(), QString("Failed to delete world."));
        // The row stays although its folder no longer holds a valid world, and the list reports no
        // change.
        QCOMPARE(folderNames(list.worlds()), QStringList{"A"});
        QCOMPARE(changed.count(), 0);
        QVERIFY(QFileInfo::exists(saves + "/A"));
    }
};

// Supplies the application object and event loop without a GUI. The .moc file is included because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(WorldTaskTest)
#include "WorldTaskTest.moc"
