/*
 * Checks the takeover of data from an older launcher: which paths are copied, how the copy task
 * reports progress and failure, and when the user is asked. DataMigration::offer() is driven with
 * answers laid down beforehand, and the tests then look at the recorded requests and at the files
 * on disk. A marker file in the target folder ends the asking, so the tests check both whether it
 * is written and what a second call does.
 */
#include "app/migration/DataMigration.h"
#include "app/migration/DataMigrationTask.h"
#include "app/startup/Prompter.h"
#include "core/files/FileCopy.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/app/ScriptedPrompts.h"
#include "tests/common/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFileInfo>

class DataMigrationTest : public QObject {
    Q_OBJECT

private:
    // Tests put the button codes into answers before calling offer() and read requests afterwards
    // to see what was asked. The answers are listed in the order of the expected questions.
    ScriptedPrompts m_script;

    // A copy of the old data fixture, so a test may change it.
    QString oldFolder(const QTemporaryDir &dir)
    {
        const QString folder = dir.filePath("Dorvak");
        FS::copy copy(QFINDTESTDATA("data/dorvak"), folder);
        // An empty string tells the caller that the fixture could not be copied.
        return copy.run(false) ? folder : QString();
    }

private slots:
    // Runs before each test function and each data row, so unused answers or old requests cannot
    // leak into the next one.
    void init()
    {
        m_script.clear();
    }

    void pathFilter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("copied");
        QTest::newRow("old settings") << "dorvak.cfg" << true;
        QTest::newRow("our settings") << "VeltraneClient.cfg" << true;
        QTest::newRow("other launcher's settings") << "zephlor.cfg" << false;
        QTest::newRow("instance") << "instances/A/instance.cfg" << true;
        // A folder matches together with its slash: "instancesBackup/x" begins with "instances"
        // but not with "instances/".
        QTest::newRow("folder sharing the prefix") << "instancesBackup/x" << false;
        QTest::newRow("accounts") << "accounts.json" << true;
        // The accounts file must match as a whole name. A plain prefix test would let the backup
        // through.
        QTest::newRow("accounts backup") << "accounts.json.bak" << false;
        QTest::newRow("account folder") << "accounts/skins/a.png" << true;
        QTest::newRow("saves") << "saves/world.txt" << false;
        QTest::newRow("old launcher's log") << "logs/Dorvak-0.log" << true;
        // Logs are taken over except those under this program's own name, whatever their number,
        // so a running log is not overwritten.
        QTest::newRow("our live log") << "logs/VeltraneClient-0.log" << false;
        QTest::newRow("our older log") << "logs/VeltraneClient-4.log" << false;
        QTest::newRow("themes") << "themes/dark/theme.json" << true;
        QTest::newRow("case differs") << "Instances/A/instance.cfg" << false;
    }

    void pathFilter()
    {
        QFETCH(QString, path);
        QFETCH(bool, copied);
        // The first call builds a filter for the given settings file name, the second applies it
        // to the path.
        QCOMPARE(DataMigration::pathFilter("dorvak.cfg")(path), copied);
    }

    // A path needs at least one filter that accepts it, so with none in the list the answer is no.
    void emptyAnyAcceptsNothing() { QVERIFY(!Filters::any({})("anything")); }

    void copyingStatusShortensLongNames()
    {
        // The name has 20 + 11 + 29 = 60 characters. The first 20 and the last 29 stay and one
        // ellipsis replaces the 11 in the middle, giving 50. The ten characters of "short/name"
        // stay whole, and the ellipsis after it belongs to the status text.
        const QString name = QString(20, 'a') + QString(11, 'm') + QString(29, 'z');
        QCOMPARE(DataMigrationTask::copyingStatus(name),
                 QStringLiteral("Copying %1…").arg(QString(20, 'a') + "…" + QString(29, 'z')));
        QCOMPARE(DataMigrationTask::copyingStatus("short/name"), QStringLiteral("Copying short/name…"));
    }

    void taskCopiesTheChosenPathsAndLeavesTheLiveLog()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString source = oldFolder(dir);
        QVERIFY(!source.isEmpty());
        const QString target = dir.filePath("data");
        // Stands for the log being written by the current run. It must survive the copy with its
        // content unchanged.
        QVERIFY(TestFiles::write(target + "/logs/VeltraneClient-0.log", "this run"));

        auto task = makeShared<DataMigrationTask>(source, target, DataMigration::pathFilter("dorvak.cfg"));
        // The recorder and the progress connection are set up before start(), so that no signal is
        // missed.
        TaskEndRecorder ends(task.get());
        QList<qint64> totals;
        connect(task.get(), &Task::progress, this, [&totals](qint64, qint64 total) { totals.append(total); });
        task->start();
        // Keeps the event loop running until the task ends or the wait times out. A plain check
        // would run before work done through the event loop could finish.
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));

        QCOMPARE(TestFiles::filesBelow(target), QStringList({"accounts.json", "dorvak.cfg", "icons/pack.png",
                                                  "instances/A/instance.cfg", "logs/Dorvak-0.log",
                                                  "logs/VeltraneClient-0.log", "mods/central.jar",
                                                  "themes/dark/theme.json"}));
        QCOMPARE(TestFiles::read(target + "/logs/VeltraneClient-0.log"), QByteArray("this run"));
        // Eight files lie in the target, but the live log was there before, so seven were copied.
        QCOMPARE(task->progressCurrent(), 7);
        QCOMPARE(task->progressTotal(), 7);
        // The emptiness test comes first because last() must not be called on an empty list.
        QVERIFY(!totals.isEmpty() && totals.last() == 7);
    }

    void taskThatCannotCopyFails()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString source = oldFolder(dir);
        const QString target = dir.filePath("data");
        // A file already in the target makes the copy of that one path fail, since existing files
        // are not overwritten.
        QVERIFY(TestFiles::write(target + "/accounts.json", "ours"));
        auto task = makeShared<DataMigrationTask>(source, target, DataMigration::pathFilter("dorvak.cfg"));
        TaskEndRecorder ends(task.get());
        task->start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(task->failReason(), QStringLiteral("Some paths could not be copied!"));
        QCOMPARE(TestFiles::read(target + "/accounts.json"), QByteArray("ours"));
        QVERIFY(QFileInfo::exists(target + "/instances/A/instance.cfg")); // the rest was copied
    }

    // The result column is what offer() returns, which is not the same as data having been copied:
    // only the accepted row has both result and migrated true. The marker column says whether the
    // question is settled for good.
    void offer_data()
    {
        QTest::addColumn<bool>("currentExists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("migrated");
        QTest::addColumn<QString>("question");
        QTest::newRow("accepted") << false << int(QMessageBox::Yes) << true << true << true << "It looks like you used Dorvak on ";
        QTest::newRow("declined") << false << int(QMessageBox::No) << false << true << false << "It looks like you used Dorvak on ";
        // With existing data, yes copies nothing and leaves no marker, so the question can come
        // again. In the next row, no writes the marker and still returns true.
        QTest::newRow("existing data, yes") << true << int(QMessageBox::Yes) << true << false << false << "Old data from Dorvak was found";
        QTest::newRow("existing data, no") << true << int(QMessageBox::No) << true << true << false << "Old data from Dorvak was found";
    }

    void offer()
    {
        QFETCH(bool, currentExists);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, marker);
        QFETCH(bool, migrated);
        QFETCH(QString, question);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString source = oldFolder(dir);
        QVERIFY(TestFiles::write(source + "/Dorvak-0.log", "last run"));
        const QString target = dir.filePath("data");
        QVERIFY(QDir().mkpath(target));
        // An empty settings file is enough to count as existing data and to bring up the other
        // question.
        if (currentExists)
            QVERIFY(TestFiles::write(target + "/VeltraneClient.cfg", ""));
        m_script.answers = {answer};

        QCOMPARE(DataMigration::offer(target, source, "Dorvak", "dorvak.cfg"), result);
        QCOMPARE(m_script.requests.size(), 1);
        // The text goes on after the beginning given in the row, so only that part is compared.
        QVERIFY2(m_script.requests.at(0).text.startsWith(question), qPrintable(m_script.requests.at(0).text));
        QCOMPARE(m_script.requests.at(0).defaultButton, QMessageBox::Yes);
        QCOMPARE(QFileInfo::exists(target + "/Dorvak_nomigrate.txt"), marker);
        QCOMPARE(QFileInfo::exists(target + "/instances/A/instance.cfg"), migrated);

        // An answer for good is not asked again.
        if (marker) {
            // The request of the first call has to go, or the emptiness check below would fail.
            m_script.requests.clear();
            // A marker makes offer() return false without asking, even in rows where the first
            // call returned true.
            QVERIFY(!DataMigration::offer(target, source, "Dorvak", "dorvak.cfg"));
            QVERIFY(m_script.requests.isEmpty());
        }
    }

    void noOldDataIsNotOffered()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // The old folder and its instances folder exist but hold no files, neither settings nor a
        // log. That must not count as old data.
        QVERIFY(QDir().mkpath(dir.filePath("zephlor/instances")));
        QVERIFY(!DataMigration::offer(dir.filePath("data"), dir.filePath("zephlor"), "Zephlor", "zephlor.cfg"));
        QVERIFY(m_script.requests.isEmpty());
    }

    void failedMigrationIsReportedAndAskedAgain()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString source = oldFolder(dir);
        const QString target = dir.filePath("data");
        // This file blocks its own copy, as in the failing task test. It does not count as
        // existing data by itself: the yes below still starts the migration.
        QVERIFY(TestFiles::write(target + "/accounts.json", "ours"));
        // The first answer accepts the migration, the second closes the failure message.
        m_script.answers = {QMessageBox::Yes, QMessageBox::Ok};
        // The call returns true although the copy failed. Only the missing marker, checked below,
        // keeps the question open for the next start.
        QVERIFY(DataMigration::offer(target, source, "Dorvak", "dorvak.cfg"));
        QCOMPARE(m_script.requests.size(), 2);
        QCOMPARE(m_script.requests.at(1).text, QStringLiteral("Migration failed! Reason: Some paths could not be copied!"));
        QVERIFY(!QFileInfo::exists(target + "/Dorvak_nomigrate.txt"));
    }
};

// Unlike the guiless variant, this creates an application object with GUI support, so a machine
// without a display needs a platform plugin such as offscreen.
QTEST_MAIN(DataMigrationTest)
#include "DataMigrationTest.moc"
