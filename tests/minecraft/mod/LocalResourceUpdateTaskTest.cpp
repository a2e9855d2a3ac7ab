/*
 * Runs LocalResourceUpdateTask on index folders in temporary directories and checks the packwiz
 * record it leaves, how it ends and whether it reports a record it replaces. A task is built from
 * the folder, a project and a chosen version; the two helpers below make the latter two with the
 * same project id, so successive tasks concern one project. Update tests therefore run the task
 * twice on one folder, the first run writing the record that the second one meets. The task has
 * ended by the time start() returns, so no test waits for it.
 */
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only the slug varies between callers, because the record's file is named after it: answer gives
// answer.pw.toml.
ModPlatform::IndexedPack project(const QString &slug)
{
    ModPlatform::IndexedPack pack;
    pack.projectId = qint64(42);
    pack.provider = ModPlatform::ResourceProvider::FLAME;
    pack.name = QStringLiteral("Answer");
    pack.slug = slug;
    return pack;
}

// Carries the same project id as project(), so that a pack and a version made here belong
// together. The side is left unset for the test that needs one.
ModPlatform::IndexedVersion version(const QString &fileName)
{
    ModPlatform::IndexedVersion chosen;
    chosen.projectId = qint64(42);
    chosen.fileId = qint64(7);
    chosen.fileName = fileName;
    chosen.versionNumber = QStringLiteral("1.0");
    return chosen;
}

} // namespace

class LocalResourceUpdateTaskTest : public QObject {
    Q_OBJECT

private slots:
    void firstInstallWritesOneRecord_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }

    void firstInstallWritesOneRecord()
    {
        QFETCH(bool, lock);
        QTemporaryDir dir;
        // Neither mods nor .index exists yet, so the constructor has to create both levels.
        const QString index = dir.filePath(QStringLiteral("mods/.index"));
        LocalResourceUpdateTask task(QDir(index), project(QStringLiteral("answer")), version(QStringLiteral("a.jar")),
                                     lock);
        QVERIFY(QFileInfo(index).isDir()); // made by the constructor
        // The spy and the recorder have to be attached before start(), since the task emits
        // everything within that call.
        QSignalSpy old(&task, &LocalResourceUpdateTask::hasOldResource);
        TaskEndRecorder recorder(&task);
        task.start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        // With no earlier record in the folder there is nothing to report as replaced.
        QCOMPARE(old.size(), 0);
        QCOMPARE(QDir(index).entryList(QDir::Files), QStringList{"answer.pw.toml"});
        // Records are looked up by slug, without the .pw.toml ending.
        const auto record = Packwiz::V1::loadMetadata(QDir(index), QStringLiteral("answer"));
        QCOMPARE(record.filename, QStringLiteral("a.jar"));
        QCOMPARE(record.updateLock, lock);
    }

    void updateReportsTheOldRecordAndTakesItsSlug()
    {
        QTemporaryDir dir;
        const QDir index(dir.filePath(QStringLiteral(".index")));
        LocalResourceUpdateTask first(index, project(QStringLiteral("answer")), version(QStringLiteral("old.jar")));
        first.start();
        QVERIFY(first.wasSuccessful());

        // The platform gave no slug this time: the earlier record's is kept, so it is replaced.
        LocalResourceUpdateTask second(index, project(QString()), version(QStringLiteral("new.jar")));
        QSignalSpy old(&second, &LocalResourceUpdateTask::hasOldResource);
        second.start();
        QVERIFY2(second.wasSuccessful(), qPrintable(second.failReason()));
        QCOMPARE(old.size(), 1);
        // The signal carries the name and file name of the stored record, so old.jar is expected
        // and not the new.jar that takes its place.
        QCOMPARE(old.first(), (QVariantList{QStringLiteral("Answer"), QStringLiteral("old.jar")}));
        QCOMPARE(index.entryList(QDir::Files), QStringList{"answer.pw.toml"});
        QCOMPARE(Packwiz::V1::loadMetadata(index, QStringLiteral("answer")).filename, QStringLiteral("new.jar"));
    }

    // An update check names the project by what the list showed (the file's stem before the
    // file was read) and knows no side; the record's own name and side stay.
    void updateKeepsTheRecordsNameAndSide_data()
    {
        QTest::addColumn<int>("newSide");
        QTest::addColumn<int>("storedSide");
        // ServerSide is what the first install writes. An update with an unknown side leaves it
        // alone, while one that names ClientSide replaces it.
        QTest::newRow("update knows no side") << int(ModPlatform::SideSupport::UnknownSide)
                                              << int(ModPlatform::SideSupport::ServerSide);
        QTest::newRow("new version names its side") << int(ModPlatform::SideSupport::ClientSide)
                                                    << int(ModPlatform::SideSupport::ClientSide);
    }

    void updateKeepsTheRecordsNameAndSide()
    {
        QFETCH(int, newSide);
        QFETCH(int, storedSide);
        QTemporaryDir dir;
        const QDir index(dir.filePath(QStringLiteral(".index")));
        ModPlatform::IndexedPack installed = project(QStringLiteral("answer"));
        // The install passes its side through the project, whereas the update further down passes
        // it through the version.
        installed.side = ModPlatform::SideSupport::ServerSide;
        LocalResourceUpdateTask first(index, installed, version(QStringLiteral("answer-1.0.jar")));
        first.start();
        QVERIFY2(first.wasSuccessful(), qPrintable(first.failReason()));

        ModPlatform::IndexedPack checked = project(QStringLiteral("answer"));
        // Differs from the stored name Answer, so the comparison at the end can tell which of the
        // two was kept.
        checked.name = QStringLiteral("answer-1.0");
        ModPlatform::IndexedVersion newer = version(QStringLiteral("answer-1.1.jar"));
        newer.side = ModPlatform::SideSupport(newSide);
        LocalResourceUpdateTask update(index, checked, newer);
        update.start();
        QVERIFY2(update.wasSuccessful(), qPrintable(update.failReason()));
        const auto record = Packwiz::V1::loadMetadata(index, QStringLiteral("answer"));
        QCOMPARE(record.filename, QStringLiteral("answer-1.1.jar"));
        QCOMPARE(record.name, QStringLiteral("Answer"));
        QCOMPARE(int(record.side), storedSide);
    }

    void refusedRecordFails_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("indexIsFile");
        QTest::addColumn<QString>("reason");
        // The slug is empty and the fresh folder has no earlier record to take one from, so the
        // record itself is invalid. The other rows have a slug and fail at writing instead.
        QTest::newRow("no slug anywhere") << "" << "a.jar" << false << "Invalid metadata";
        QTest::newRow("slug leaves the folder") << "../../evil" << "a.jar" << false << "Could not write";
        QTest::newRow("file name leaves the folder") << "answer" << "../a.jar" << false << "Could not write";
        QTest::newRow("a file where the index folder should be") << "answer" << "a.jar" << true << "Could not write";
    }

    void refusedRecordFails()
    {
        QFETCH(QString, slug);
        QFETCH(QString, fileName);
        QFETCH(bool, indexIsFile);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("mods/.index"));
        // The file has to be in place before the task is constructed, because the constructor is
        // what makes the index folder.
        if (indexIsFile)
            QVERIFY(TestFiles::write(index, "not a folder"));
        LocalResourceUpdateTask task{QDir(index), project(slug), version(fileName)};
        TaskEndRecorder recorder(&task);
        task.start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        // Only a part of the reason is compared; on a mismatch the whole text is printed.
        QVERIFY2(task.failReason().contains(reason), qPrintable(task.failReason()));
        // A refused record must leave no file behind, apart from the blocking one put there above.
        // The listing starts at the temporary directory and not at the index: seen from
        // mods/.index, the slug ../../evil points to the top of that directory, so a stray record
        // would be found.
        QStringList expected = indexIsFile ? QStringList{"mods/.index"} : QStringList();
        QCOMPARE(TestFiles::filesBelow(dir.path()), expected);
    }
};

QTEST_GUILESS_MAIN(LocalResourceUpdateTaskTest)
#include "LocalResourceUpdateTaskTest.moc"
