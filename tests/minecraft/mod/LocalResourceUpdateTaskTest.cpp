#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "modplatform/packwiz/Packwiz.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

ModPlatform::IndexedPack project(const QString &slug)
{
    ModPlatform::IndexedPack pack;
    pack.projectId = qint64(42);
    pack.provider = ModPlatform::ResourceProvider::FLAME;
    pack.name = QStringLiteral("Answer");
    pack.slug = slug;
    return pack;
}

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
        const QString index = dir.filePath(QStringLiteral("mods/.index"));
        LocalResourceUpdateTask task(QDir(index), project(QStringLiteral("answer")), version(QStringLiteral("a.jar")),
                                     lock);
        QVERIFY(QFileInfo(index).isDir()); // made by the constructor
        QSignalSpy old(&task, &LocalResourceUpdateTask::hasOldResource);
        TaskEndRecorder recorder(&task);
        task.start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(old.size(), 0);
        QCOMPARE(QDir(index).entryList(QDir::Files), QStringList{"answer.pw.toml"});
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
        QCOMPARE(old.first(), (QVariantList{QStringLiteral("Answer"), QStringLiteral("old.jar")}));
        QCOMPARE(index.entryList(QDir::Files), QStringList{"answer.pw.toml"});
        QCOMPARE(Packwiz::V1::loadMetadata(index, QStringLiteral("answer")).filename, QStringLiteral("new.jar"));
    }

    void refusedRecordFails_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("indexIsFile");
        QTest::addColumn<QString>("reason");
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
        if (indexIsFile)
            QVERIFY(TestFiles::write(index, "not a folder"));
        LocalResourceUpdateTask task{QDir(index), project(slug), version(fileName)};
        TaskEndRecorder recorder(&task);
        task.start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(task.failReason().contains(reason), qPrintable(task.failReason()));
        QStringList expected = indexIsFile ? QStringList{"mods/.index"} : QStringList();
        QCOMPARE(TestFiles::filesBelow(dir.path()), expected);
    }
};

QTEST_GUILESS_MAIN(LocalResourceUpdateTaskTest)
#include "LocalResourceUpdateTaskTest.moc"
