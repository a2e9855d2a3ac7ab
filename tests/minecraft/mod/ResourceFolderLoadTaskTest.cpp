/*
 * Runs the scan of a resource folder against real files and checks both its result and what it
 * leaves on disk. The scan pairs the files in the folder with the records in .index: a file with a
 * record is Indexed, one without is Unindexed, and a record without its file is IndexOnly or, with
 * cleaning on, deleted. scan() builds the folder from a data row, runs the task and compares the
 * entries, then the files that remain. The other tests cover what the rows cannot set: a folder
 * without an index, a file still being saved, and an abort before the start.
 */
#include "core/files/TSaveFile.h"
#include "minecraft/resources/ResourceFolderLoadTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the text of a valid record. The file name goes in before the project id, so it must not
// hold a "%2" of its own, which the second arg() would fill.
QByteArray recordText(const QString &filename, int projectId = 1)
{
    return QStringLiteral("name = \"Record of %1\"\nfilename = \"%1\"\n[download]\nmode = \"metadata:curseforge\"\n"
                          "[update.curseforge]\nproject-id = %2\nfile-id = 7\n")
        .arg(filename)
        .arg(projectId)
        .toUtf8();
}

ResourceFolderLoadTask::Factory plainFactory()
{
    return [](const QFileInfo &file) { return std::make_shared<Resource>(file); };
}

// Files and folders are both listed, since an unpacked pack is a resource too. Hidden entries are
// not asked for, which on Unix keeps .index out of the listing.
QDir folderOf(const QString &path)
{
    QDir dir(path);
    dir.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    dir.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    return dir;
}

// "key: state" per entry, with " +meta" where the entry carries a record.
QStringList describe(const ResourceFolderLoadTask::Result &result)
{
    // Indexed by the numeric value of indexState(), so the names must stay in the order of that
    // enum.
    static const char *const states[] = {"Indexed", "IndexOnly", "Unindexed", "Undetermined"};
    QStringList lines;
    // The lines come out in the order of the result's keys, and the expected lists in the rows
    // have to be written in that order.
    for (auto it = result.resources.cbegin(); it != result.resources.cend(); ++it)
        lines << QStringLiteral("%1: %2%3")
                     .arg(it.key(), QString::fromLatin1(states[int(it.value()->indexState())]),
                          it.value()->metadata() ? QStringLiteral(" +meta") : QString());
    return lines;
}

} // namespace

class ResourceFolderLoadTaskTest : public QObject {
    Q_OBJECT

private slots:
    void scan_data()
    {
        // files: resource folder entries ("name" or "name/" for a folder); records: index file
        // name -> the file name it describes ("!" + text: written as is).
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("cleanOrphans");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("filesAfter");

        QTest::newRow("empty") << QStringList() << QStringList() << false << QStringList() << QStringList();
        QTest::newRow("unindexed files and a folder")
            << QStringList{"a.jar", "b.zip.disabled", "pack/"} << QStringList() << false
            << QStringList{"a.jar: Unindexed", "b.zip.disabled: Unindexed", "pack: Unindexed"}
            << QStringList{"a.jar", "b.zip.disabled", "pack/f"};
        // Enabled and disabled files of one name cannot stand side by side, so the scan renames
        // the disabled one on disk and lists it under its new name. Neither file is lost.
        QTest::newRow("disabled twin is renamed")
            << QStringList{"a.jar", "a.jar.disabled"} << QStringList() << false
            << QStringList{"a.jar: Unindexed", "a.jar.duplicate: Unindexed"}
            << QStringList{"a.jar", "a.jar.duplicate"};
        // The name a.jar.duplicate is taken here, so the renamed file moves on to a.jar.duplicate2
        // instead of overwriting it.
        QTest::newRow("disabled twin beside a duplicate")
            << QStringList{"a.jar", "a.jar.disabled", "a.jar.duplicate"} << QStringList() << false
            << QStringList{"a.jar: Unindexed", "a.jar.duplicate: Unindexed", "a.jar.duplicate2: Unindexed"}
            << QStringList{"a.jar", "a.jar.duplicate", "a.jar.duplicate2"};
        QTest::newRow("indexed file") << QStringList{"a.jar"} << QStringList{"a.pw.toml=a.jar"} << false
                                      << QStringList{"a.jar: Indexed +meta"} << QStringList{"a.jar", ".index/a.pw.toml"};
        // The record names a.jar while the file is a.jar.disabled. They still match, and the entry
        // keeps the name the file has on disk.
        QTest::newRow("disabled file takes its record")
            << QStringList{"a.jar.disabled"} << QStringList{"a.pw.toml=a.jar"} << false
            << QStringList{"a.jar.disabled: Indexed +meta"} << QStringList{"a.jar.disabled", ".index/a.pw.toml"};
        // With no file to go by, the entry takes its key from the file name inside the record, not
        // from the name of the record file.
        QTest::newRow("orphan kept") << QStringList() << QStringList{"gone.pw.toml=gone.jar"} << false
                                     << QStringList{"gone.jar: IndexOnly +meta"} << QStringList{".index/gone.pw.toml"};
        // The same record with cleaning on: it gives no entry and its file is deleted, so a.jar is
        // all that remains.
        QTest::newRow("orphan cleaned") << QStringList{"a.jar"} << QStringList{"gone.pw.toml=gone.jar"} << true
                                        << QStringList{"a.jar: Unindexed"} << QStringList{"a.jar"};
        // Two records that describe one file give a single entry, and both record files stay on
        // disk.
        QTest::newRow("later record of the same file wins")
            << QStringList{"a.jar"} << QStringList{"a.pw.toml=a.jar", "B.pw.toml=a.jar"} << false
            << QStringList{"a.jar: Indexed +meta"}
            << QStringList{".index/B.pw.toml", ".index/a.pw.toml", "a.jar"};
        // Cleaning is on in this row, so the file would be gone if it had been taken for a record
        // without its resource. The same holds for the next two rows: what is not accepted as a
        // record is left alone, not cleaned up.
        QTest::newRow("ending in another case is no record")
            << QStringList{"a.jar"} << QStringList{"a.PW.TOML=a.jar"} << true << QStringList{"a.jar: Unindexed"}
            << QStringList{".index/a.PW.TOML", "a.jar"};
        QTest::newRow("bad toml is skipped")
            << QStringList{"a.jar"} << QStringList{"a.pw.toml=!name = [\"x"} << true << QStringList{"a.jar: Unindexed"}
            << QStringList{".index/a.pw.toml", "a.jar"};
        // Seen from .index, this name leads to the victim.jar that scan() puts beside the folder.
        // The record must give no entry, and that file must keep its content.
        QTest::newRow("hostile file name is skipped")
            << QStringList{"a.jar"} << QStringList{"evil.pw.toml=../../victim.jar"} << true
            << QStringList{"a.jar: Unindexed"} << QStringList{".index/evil.pw.toml", "a.jar"};
        // A record's save killed before its rename; a name of a word is the user's.
        QTest::newRow("what a killed save of a record left goes")
            << QStringList{"a.jar"} << QStringList{"a.pw.toml=a.jar", "a.pw.toml.Xq3z9A=a.jar", "a.pw.toml.backup=a.jar"}
            << false << QStringList{"a.jar: Indexed +meta"}
            << QStringList{".index/a.pw.toml", ".index/a.pw.toml.backup", "a.jar"};
        // The record's Mod.jar and the file mod.jar are not paired, so the file counts as
        // Unindexed. Even so, the record is not an orphan: it survives the cleaning and gets no
        // IndexOnly entry.
        QTest::newRow("record in another case than the file keeps its record")
            << QStringList{"mod.jar"} << QStringList{"mod.pw.toml=Mod.jar"} << true
            << QStringList{"mod.jar: Unindexed"} << QStringList{".index/mod.pw.toml", "mod.jar"};
    }

    void scan()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, records);
        QFETCH(bool, cleanOrphans);
        QFETCH(QStringList, filesAfter);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("mods"));
        QVERIFY(QDir().mkpath(folder));
        // Something the scan must never touch, beside the folder.
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("victim.jar")), "keep"));
        for (const QString &file : std::as_const(files)) {
            // A folder gets one file named f, so "pack/" becomes pack/f. The check at the end
            // lists files, and an empty folder would not show up there.
            if (file.endsWith(QLatin1Char('/')))
                QVERIFY(TestFiles::write(QStringLiteral("%1/%2f").arg(folder, file), "x"));
            else
                QVERIFY(TestFiles::write(QStringLiteral("%1/%2").arg(folder, file), "x"));
        }
        for (const QString &record : std::as_const(records)) {
            // Only the first "=" separates the two parts. "a.pw.toml=!name = [..." gives the name
            // a.pw.toml and the value "!name = [...", whose own "=" stays in place.
            const QString name = record.section(QLatin1Char('='), 0, 0);
            const QString value = record.section(QLatin1Char('='), 1);
            const QByteArray text = value.startsWith(QLatin1Char('!')) ? value.mid(1).toUtf8() : recordText(value);
            QVERIFY(TestFiles::write(QStringLiteral("%1/.index/%2").arg(folder, name), text));
        }

        ResourceFolderLoadTask task(folderOf(folder), QDir(folder + QStringLiteral("/.index")), true, cleanOrphans,
                                    plainFactory());
        // Connected before start(), because the task ends inside that call: the events are
        // compared right after it, without running an event loop.
        TaskEndRecorder recorder(&task);
        task.start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QTEST(describe(*task.result()), "expected");
        QStringList after = TestFiles::filesBelow(folder);
        // Both lists are sorted the same way, so the rows may name the files in any order.
        std::sort(after.begin(), after.end());
        std::sort(filesAfter.begin(), filesAfter.end());
        QCOMPARE(after, filesAfter);
        // Checks the content and not just the existence, so overwriting the file would be noticed
        // as well.
        QCOMPARE(TestFiles::read(root.filePath(QStringLiteral("victim.jar"))), QByteArray("keep"));
    }

    void unindexedFolderReadsNoRecords()
    {
        QTemporaryDir root;
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("a.jar")), "x"));
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral(".index/gone.pw.toml")), recordText("gone.jar")));
        // The index is switched off but cleaning is on. The record has no file and would be
        // deleted in an indexed scan; here it must be neither listed nor removed.
        ResourceFolderLoadTask task(folderOf(root.path()), QDir(root.filePath(QStringLiteral(".index"))), false, true,
                                    plainFactory());
        task.start();
        QCOMPARE(describe(*task.result()), QStringList{"a.jar: Unindexed"});
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral(".index/gone.pw.toml"))));
    }

    void fileBeingSavedIsSkipped()
    {
        QTemporaryDir root;
        TestServices services;
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("a.jar")), "x"));
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral(".index/a.pw.toml")), recordText("a.jar")));
        // Marks the path as being written to. The file is on disk, yet the scan has to pass over
        // it, so its record stands alone and the entry reads IndexOnly instead of Indexed.
        services.registry.holdSavePath(root.filePath(QStringLiteral("a.jar")));
        ResourceFolderLoadTask task(folderOf(root.path()), QDir(root.filePath(QStringLiteral(".index"))), true, false,
                                    plainFactory());
        task.start();
        QCOMPARE(describe(*task.result()), QStringList{"a.jar: IndexOnly +meta"});
        services.registry.releaseSavePath(root.filePath(QStringLiteral("a.jar")));
    }

    void abortedScanEndsOnceAsAborted()
    {
        QTemporaryDir root;
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("a.jar")), "x"));
        ResourceFolderLoadTask task(folderOf(root.path()), QDir(root.filePath(QStringLiteral(".index"))), true, false,
                                    plainFactory());
        TaskEndRecorder recorder(&task);
        // An abort before the start is accepted and remembered. The later start() still fills in
        // the result, but the task must then end as aborted, once, and not as succeeded.
        QVERIFY(task.abort());
        task.start();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
        QCOMPARE(task.runState(), Task::RunState::Aborted);
        QCOMPARE(describe(*task.result()), QStringList{"a.jar: Unindexed"}); // the scan still ran whole
    }
};

QTEST_GUILESS_MAIN(ResourceFolderLoadTaskTest)
#include "ResourceFolderLoadTaskTest.moc"
