/*
 * Checks how the list of a pack's override files is written and read back. Writing walks a folder
 * and puts one relative path per line into a text file named after the list. Reading returns the
 * entries that stay inside the game folder. The two have to agree, so a name that would not
 * survive reading makes writing fail as a whole. A failed write must name the file concerned and
 * leave an older list as it was.
 */
#include "modplatform/modpacks/OverrideList.h"

#include "tests/common/FileSizeLimit.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class OverrideListTest : public QObject {
    Q_OBJECT

private slots:
    void writesFilesRelativeToFolder_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("two files") << "overrides" << QStringList{"config/a.cfg", "options.txt"};
        QTest::newRow("empty folder") << "overrides" << QStringList{};
        // An older writer cut at the last occurrence of the list's name.
        QTest::newRow("name inside a path") << "overrides"
                                            << QStringList{"resourcepacks/overrides-pack.zip", "overrides/x.txt"};
        // The list's name is also its file's name, here client-overrides.txt, so both lists fit in
        // one folder.
        QTest::newRow("client list") << "client-overrides" << QStringList{"mods/a.jar"};
        // An update that does not know them would never take them away.
        QTest::newRow("hidden files") << "overrides" << QStringList{"config/.x", ".hidden/a.txt", "options.txt"};
        // Only blanks at the ends of a line are lost on reading, so these two inside the path must
        // be kept.
        QTest::newRow("blank inside a name") << "overrides" << QStringList{"config /a b.txt"};
    }

    void writesFilesRelativeToFolder()
    {
        QFETCH(QString, listName);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("staging/" + listName);
        QVERIFY(QDir().mkpath(folder));
        for (const QString &file : files)
            QVERIFY(TestFiles::write(folder + "/" + file, "x"));

        const QString parent = dir.filePath("staging/mrpack");
        // Entries are relative to folder: staging/overrides/overrides/x.txt is listed as
        // overrides/x.txt. A cut at the last "overrides" would leave x.txt, and "-pack.zip" for
        // the resource pack.
        const auto listed = OverrideList::write(listName, parent, folder);
        QVERIFY2(listed, qPrintable(listed.error()));
        const QByteArray written = TestFiles::read(parent + "/" + listName + ".txt");
        // Two entries split into three parts, the last one empty. An empty text still gives one
        // empty part, so takeLast() has something to take in either case.
        QStringList lines = QString::fromUtf8(written).split('\n');
        QCOMPARE(lines.takeLast(), QString()); // every line ends with a line feed
        // Both sides are sorted because the order of the walk is not part of the check.
        lines.sort();
        QStringList expected = files;
        expected.sort();
        QCOMPARE(lines, expected);
        QCOMPARE(written.isEmpty(), files.isEmpty());

        QStringList read = OverrideList::read(listName, parent);
        read.sort();
        QCOMPARE(read, expected);
    }

    void writingAgainReplacesTheList()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(TestFiles::write(dir.filePath("o/a.txt"), "x"));
        QVERIFY(OverrideList::write("overrides", dir.path(), dir.filePath("o")));
        // With a.txt gone, a writer that appended would still list it.
        QVERIFY(QFile::remove(dir.filePath("o/a.txt")));
        QVERIFY(TestFiles::write(dir.filePath("o/b.txt"), "x"));
        QVERIFY(OverrideList::write("overrides", dir.path(), dir.filePath("o")));
        QCOMPARE(TestFiles::read(dir.filePath("overrides.txt")), QByteArray("b.txt\n"));
    }

    // Read back, such a name would be another file: the user's own options.txt for the first.
    void refusesNamesTheListCannotKeep_data()
    {
        QTest::addColumn<QString>("name");
        // Reading would split this into the two entries x and options.txt.
        QTest::newRow("line feed") << "x\noptions.txt";
        // Reading strips the carriage return as part of a line end, which would leave
        // config/a.cfg.
        QTest::newRow("carriage return at the end") << "config/a.cfg\r";
        QTest::newRow("space at the start") << " options.txt";
        QTest::newRow("space at the end") << "options.txt ";
    }

    void refusesNamesTheListCannotKeep()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(TestFiles::write(dir.filePath("o/") + name, "x"));
        // An ordinary file beside the bad one shows that the whole list is refused, not just the
        // one entry left out.
        QVERIFY(TestFiles::write(dir.filePath("o/mods/a.jar"), "x"));
        const auto listed = OverrideList::write("overrides", dir.filePath("mrpack"), dir.filePath("o"));
        QVERIFY(!listed);
        QVERIFY2(listed.error().contains(name), qPrintable(listed.error()));
        QVERIFY(!QFileInfo::exists(dir.filePath("mrpack/overrides.txt")));
    }

    // A list that is not kept would let the next update leave this version's files behind: the
    // install must learn of it, and which file it was.
    void failsWhenTheListCannotBeWritten_data()
    {
        QTest::addColumn<bool>("diskFull"); // else the list's folder is a file
        QTest::newRow("folder is a file") << false;
        QTest::newRow("disk full") << true;
    }

    void failsWhenTheListCannotBeWritten()
    {
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The path alone is longer than the four bytes allowed below, so the write is bound to run
        // into the limit.
        QVERIFY(TestFiles::write(dir.filePath("o/config/a-long-enough-name.cfg"), "x"));
        const QString parent = dir.filePath("mrpack");
        // The old list is written before the limit is set, as the limit would stop this write too.
        if (diskFull)
            QVERIFY(TestFiles::write(parent + "/overrides.txt", "old.cfg\n"));
        else
            QVERIFY(TestFiles::write(parent, "not a folder"));
        Expected<void> listed;
        {
            // The limit ends with this block, so only the write under test runs with it and the
            // checks below do not.
            std::optional<FileSizeLimit> limit;
            if (diskFull)
                limit.emplace(4);
            listed = OverrideList::write("overrides", parent, dir.filePath("o"));
        }
        QVERIFY(!listed);
        QVERIFY2(listed.error().contains(parent + "/overrides.txt"), qPrintable(listed.error()));
        // The old list must be whole, so a write cut short may not have touched it.
        if (diskFull)
            QCOMPARE(TestFiles::read(parent + "/overrides.txt"), QByteArray("old.cfg\n"));
    }

    void readsLinesLeavingOutEscapes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain") << QByteArray("a.cfg\nconfig/b.cfg\n") << QStringList{"a.cfg", "config/b.cfg"};
        // Leaves the two names alone: blanks and carriage returns are stripped at the ends, and
        // the line that is then empty is dropped.
        QTest::newRow("windows line ends and blanks")
            << QByteArray("a.cfg \r\n\r\n  config/b.cfg\r\n") << QStringList{"a.cfg", "config/b.cfg"};
        // "mods/../../y" goes down one folder and up two, so it ends above the start although it
        // begins harmlessly.
        QTest::newRow("climbing out") << QByteArray("../x\nmods/../../y\na.cfg\n") << QStringList{"a.cfg"};
        QTest::newRow("absolute and drive") << QByteArray("/etc/passwd\nC:/x\na.cfg\n") << QStringList{"a.cfg"};
    }

    void readsLinesLeavingOutEscapes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(TestFiles::write(dir.filePath("flame/overrides.txt"), content));
        // Compared without sorting: the entries come back in the order of the file.
        QCOMPARE(OverrideList::read("overrides", dir.filePath("flame")), entries);
    }

    void readsMissingListAsEmpty()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A missing file reads like an empty list, so a reader needs no check of its own for it.
        QVERIFY(OverrideList::read("overrides", dir.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(OverrideListTest)
#include "OverrideListTest.moc"
