/*
 * Checks, on a real temporary folder, how exclusions from an export are set, shown, saved and read
 * back. The first cases work on a bare PathPrefixTree; the later ones build a Fixture, whose proxy
 * over a QFileSystemModel holds its exclusions behind blockedPaths(). Check states set through the
 * proxy change those exclusions, saved() writes them to .packignore with one path per line, and
 * load() starts a read in the background and waits for its signal. Each case makes a Fixture of
 * its own, so nothing carries over from one row to the next.
 */
#include "ui/dialogs/export/FileIgnoreProxy.h"

#include "tests/common/TestFiles.h"

#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// An instance folder with a game folder, its tree model and the proxy over it.
struct Fixture {
    // The order of these members matters: proxy is built from dir.path(), so dir has to come
    // first. Destruction runs the other way, so the proxy goes before its source model and the
    // folder is deleted last.
    QTemporaryDir dir;
    QFileSystemModel files;
    FileIgnoreProxy proxy{dir.path(), nullptr};

    Fixture()
    {
        // The names are picked to catch mistakes: config and config2 share a text prefix but are
        // separate folders, sub gives a second level, and logs and Thumbs.db are there for the
        // standard ignores.
        for (const char *path : {"minecraft/config/a.json", "minecraft/config/b.json", "minecraft/config/sub/c.json",
                                 "minecraft/config2/x", "minecraft/options.txt", "minecraft/logs/latest.log",
                                 "minecraft/Thumbs.db", "instance.cfg"})
            TestFiles::write(dir.filePath(QString::fromLatin1(path)), "x");
        proxy.installStandardIgnores(QStringLiteral("minecraft"));
        // AllEntries leaves hidden entries out, so Hidden is added, and NoDotAndDotDot keeps the
        // folder itself and its parent from showing up as rows.
        files.setFilter(QDir::AllEntries | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
        files.setRootPath(dir.path());
        proxy.setSourceModel(&files);
    }

    // Rows are asked for by path, relative to the instance folder, so a case can reach a nested
    // file without expanding the tree first.
    QModelIndex index(const QString &relative) { return proxy.mapFromSource(files.index(dir.filePath(relative))); }
    bool set(const QString &relative, Qt::CheckState state) { return proxy.setData(index(relative), state, Qt::CheckStateRole); }
    QVariant state(const QString &relative) { return proxy.data(index(relative), Qt::CheckStateRole); }
    bool excluded(const QString &relative) const { return proxy.isExcluded(QFileInfo(dir.filePath(relative))); }
    // The list is read off the interface thread.
    bool load(FileIgnoreProxy &reader)
    {
        // The spy is set up before the read starts, so the signal cannot slip by between the two
        // calls. wait() gives false when it times out, which fails the case instead of hanging it.
        QSignalSpy read(&reader, &FileIgnoreProxy::blockedPathsRead);
        reader.loadBlockedPaths(dir.filePath(QStringLiteral(".packignore")));
        return read.wait();
    }
    bool load() { return load(proxy); }
    // Asking for the saved text is not a mere look: it overwrites .packignore with the proxy's
    // present exclusions and then reads the file back.
    QString saved()
    {
        proxy.saveBlockedPaths(dir.filePath(QStringLiteral(".packignore")));
        return QString::fromUtf8(TestFiles::read(dir.filePath(QStringLiteral(".packignore"))));
    }
};

} // namespace

class FileIgnoreProxyTest : public QObject {
    Q_OBJECT

private slots:
    // The paths are inserted in the order given, then the removals are made, and what is left is
    // compared as a list, so the order that paths() gives is part of the expectation.
    void prefixTree_data()
    {
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("paths");
        // The same two paths give two entries or one depending on which comes first. With a and
        // then a/b both are kept, and the child is listed before its folder; with a/b and then a,
        // the folder takes the place of what was below it.
        QTest::newRow("a folder keeps what is below it") << QStringList{"a", "a/b"} << QStringList{} << QStringList{"a/b", "a"};
        QTest::newRow("a later folder drops what is below it") << QStringList{"a/b", "a"} << QStringList{} << QStringList{"a"};
        QTest::newRow("segment order, children first") << QStringList{"b", "a/z", "a/c"} << QStringList{}
                                                       << QStringList{"a/c", "a/z", "b"};
        QTest::newRow("removing a covered node keeps its children") << QStringList{"a", "a/b"} << QStringList{"a"}
                                                                   << QStringList{"a/b"};
        // Here a was never inserted itself; it is just the node on the way to a/b and a/c, so
        // removing it takes both along. In the row before, a was an entry, and removing it
        // uncovered a/b.
        QTest::newRow("removing an uncovered node drops its children") << QStringList{"a/b", "a/c"} << QStringList{"a"}
                                                                      << QStringList{};
        QTest::newRow("a prefix of a segment is another path") << QStringList{"config"} << QStringList{"conf"}
                                                              << QStringList{"config"};
    }

    void prefixTree()
    {
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, paths);
        PathPrefixTree tree;
        for (const QString &path : inserted)
            tree.insert(path);
        for (const QString &path : removed)
            tree.remove(path);
        QCOMPARE(tree.paths(), paths);
    }

    // With a/b as the one entry, a is a node on the way to it: contains() says yes, yet nothing
    // covers it, so its covering prefix is null. The path a/bc shares letters with a/b but not a
    // whole segment, so it is not covered.
    void coveringPrefixIsTheShortest()
    {
        PathPrefixTree tree;
        tree.insert(QStringLiteral("a/b"));
        QCOMPARE(tree.coveringPrefix(QStringLiteral("a/b/c/d")), QStringLiteral("a/b"));
        QVERIFY(tree.coveringPrefix(QStringLiteral("a")).isNull());
        QVERIFY(tree.contains(QStringLiteral("a")));
        QVERIFY(!tree.isCovered(QStringLiteral("a/bc")));
    }

    // There is no .packignore yet, and the read must still end with its signal, or load() would
    // time out.
    void freshInstanceChecksEverythingAndSavesNothing()
    {
        Fixture f;
        QVERIFY(f.load());
        QCOMPARE(f.state(QStringLiteral("minecraft/config")).toInt(), int(Qt::Checked));
        QCOMPARE(f.saved(), QString());
        // The empty text alone does not show that a file was written, so its presence is checked
        // too.
        QVERIFY(QFileInfo::exists(f.dir.filePath(QStringLiteral(".packignore"))));
    }

    // One line stands for the whole folder: the files below it are excluded through it without
    // being listed. The folder above turns partially checked because some of its content is still
    // exported.
    void uncheckingAFolderExcludesItsContent()
    {
        Fixture f;
        QVERIFY(f.set(QStringLiteral("minecraft/config"), Qt::Unchecked));
        QCOMPARE(f.saved(), QStringLiteral("minecraft/config"));
        QCOMPARE(f.state(QStringLiteral("minecraft/config/a.json")).toInt(), int(Qt::Unchecked));
        QCOMPARE(f.state(QStringLiteral("minecraft")).toInt(), int(Qt::PartiallyChecked));
        QVERIFY(f.excluded(QStringLiteral("minecraft/config/sub/c.json")));
        QVERIFY(!f.excluded(QStringLiteral("minecraft/config2/x")));
    }

    // The siblings are listed from the disk, so entries the view never loaded stay excluded.
    void checkingOneFileKeepsTheRestExcluded()
    {
        Fixture f;
        QVERIFY(f.set(QStringLiteral("minecraft/config"), Qt::Unchecked));
        QVERIFY(f.set(QStringLiteral("minecraft/config/a.json"), Qt::Checked));
        // Unchecking left the single entry minecraft/config. Checking a.json splits it into the
        // folder's other children, b.json and sub; sub stays whole, so c.json is excluded without
        // a line of its own.
        QCOMPARE(f.saved(), QStringLiteral("minecraft/config/b.json\nminecraft/config/sub"));
        QCOMPARE(f.state(QStringLiteral("minecraft/config")).toInt(), int(Qt::PartiallyChecked));
        QVERIFY(!f.excluded(QStringLiteral("minecraft/config/a.json")));
        QVERIFY(f.excluded(QStringLiteral("minecraft/config/sub/c.json")));

        // Checking the folder again also clears the entries below it, b.json and sub, so the list
        // ends up empty.
        QVERIFY(f.set(QStringLiteral("minecraft/config"), Qt::Checked));
        QCOMPARE(f.saved(), QString());
    }

    // The split has to happen at two levels here. Below minecraft the way leads into config2, so
    // its siblings such as config and options.txt become exclusions of their own; x is the sole
    // entry in config2, so nothing stays excluded there.
    void checkingBelowAnExcludedFolderFollowsOnlyItsWay()
    {
        Fixture f;
        QVERIFY(f.set(QStringLiteral("minecraft"), Qt::Unchecked));
        QVERIFY(f.set(QStringLiteral("minecraft/config2/x"), Qt::Checked));
        QVERIFY(f.excluded(QStringLiteral("minecraft/config/a.json")));
        QVERIFY(f.excluded(QStringLiteral("minecraft/options.txt")));
        QVERIFY(!f.excluded(QStringLiteral("minecraft/config2/x")));
    }

    // No box is unchecked here, and the saved list stays empty: these exclusions come from
    // installStandardIgnores() and are kept apart from the ones the user makes. isIgnored() holds
    // for the logs folder itself, not just for the file in it.
    void alwaysIgnoredFilesAreNeverExported()
    {
        Fixture f;
        QVERIFY(f.excluded(QStringLiteral("minecraft/logs/latest.log")));
        QVERIFY(f.excluded(QStringLiteral("minecraft/Thumbs.db")));
        QVERIFY(!f.excluded(QStringLiteral("instance.cfg")));
        QVERIFY(f.proxy.isIgnored(QFileInfo(f.dir.filePath(QStringLiteral("minecraft/logs")))));
        QCOMPARE(f.saved(), QString());
    }

    // Both line endings count, and the last line may go without one. Every row needs
    // minecraft/config among its paths, since readsPackIgnoreLines() also asks for a file below
    // that folder.
    void readsPackIgnoreLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("LF") << QByteArray("minecraft/config\nminecraft/options.txt") << QStringList{"minecraft/config", "minecraft/options.txt"};
        QTest::newRow("CR LF") << QByteArray("minecraft/config\r\nminecraft/options.txt\r\n")
                               << QStringList{"minecraft/config", "minecraft/options.txt"};
        QTest::newRow("empty lines") << QByteArray("\n\nminecraft/config\n\n") << QStringList{"minecraft/config"};
        // A line without a path part would stand for everything and drop what came before it.
        QTest::newRow("slash after an exclusion") << QByteArray("minecraft/config\n/\n") << QStringList{"minecraft/config"};
        QTest::newRow("two slashes between exclusions")
            << QByteArray("minecraft/config\n//\nminecraft/options.txt")
            << QStringList{"minecraft/config", "minecraft/options.txt"};
    }

    // A carriage return is legal in a file name, yet a reader that accepts CR LF line ends could
    // take it for part of the line end. The rows put it before another line, at the end of the
    // list, and doubled. Paths are given in the order in which paths() returns them.
    void savedNamesReadBackTheSame_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("plain") << QStringList{"minecraft/config", "minecraft/options.txt"};
        QTest::newRow("name ending in CR") << QStringList{"minecraft/a\r", "minecraft/options.txt"};
        QTest::newRow("last name ending in CR") << QStringList{"minecraft/config", "minecraft/z\r"};
        QTest::newRow("name ending in two CRs") << QStringList{"minecraft/a\r\r"};
    }

    void savedNamesReadBackTheSame()
    {
        QFETCH(QStringList, paths);
        Fixture f;
        // The names go straight into the tree, so no files with these names have to exist on disk.
        for (const QString &path : paths)
            f.proxy.blockedPaths().insert(path);
        f.saved();
        // A second proxy does the reading; the first one still holds the paths, so comparing its
        // own list would prove nothing.
        FileIgnoreProxy reader(f.dir.path(), nullptr);
        QVERIFY(f.load(reader));
        QCOMPARE(reader.blockedPaths().paths(), paths);
    }

    void readsPackIgnoreLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, paths);
        Fixture f;
        QVERIFY(TestFiles::write(f.dir.filePath(QStringLiteral(".packignore")), content));
        QVERIFY(f.load());
        QCOMPARE(f.proxy.blockedPaths().paths(), paths);
        // The list is not just stored: it takes effect on a file below a folder it names.
        QVERIFY(f.excluded(QStringLiteral("minecraft/config/a.json")));
    }

    // A named pipe in the list's place is not opened: the read would wait for a writer for ever.
    void namedPipeIsNotRead()
    {
        Fixture f;
        const QString file = f.dir.filePath(QStringLiteral(".packignore"));
        // Mode 0600 lets the owner read and write the pipe, so it is not left alone for lack of
        // permission. The signal must come all the same, with no exclusions.
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        QVERIFY(f.load());
        QVERIFY(f.proxy.blockedPaths().paths().isEmpty());
    }

    // A list that could not be read is not replaced by what the dialog shows: a save keeps it.
    void listNotReadIsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("waitForRead");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("kept");
        QByteArray huge;
        // The loop ends with the first line that takes the content past the limit, so it is too
        // large by less than one line.
        while (huge.size() <= FileIgnoreProxy::maxBlockedPathsBytes)
            huge += "minecraft/config/some/deep/path/file-" + QByteArray::number(huge.size()) + ".txt\n";
        QTest::newRow("larger than a list of exclusions") << huge << true << QStringList{} << true;
        // Without the wait no event loop runs between the start of the read and the save, so the
        // tree is still empty when it is compared.
        QTest::newRow("saved while it is read") << QByteArray("minecraft/config\n") << false << QStringList{} << true;
        QTest::newRow("read, then saved") << QByteArray("minecraft/config\n") << true
                                          << QStringList{"minecraft/config"} << false;
    }
    void listNotReadIsKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, waitForRead);
        QFETCH(QStringList, paths);
        QFETCH(bool, kept);
        Fixture f;
        const QString file = f.dir.filePath(QStringLiteral(".packignore"));
        QVERIFY(TestFiles::write(file, content));
        QSignalSpy read(&f.proxy, &FileIgnoreProxy::blockedPathsRead);
        f.proxy.loadBlockedPaths(file);
        if (waitForRead)
            QVERIFY(read.wait());
        QCOMPARE(f.proxy.blockedPaths().paths(), paths);
        // This extra entry makes the proxy's list differ from the file in each row. Without it, a
        // save that did write could produce the same bytes and look as if the file had been kept.
        f.proxy.blockedPaths().insert(QStringLiteral("minecraft/options.txt"));
        f.proxy.saveBlockedPaths(file);
        QCOMPARE(TestFiles::read(file) == content, kept);
    }
};

QTEST_MAIN(FileIgnoreProxyTest)
#include "FileIgnoreProxyTest.moc"
