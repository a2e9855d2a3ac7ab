/*
 * Exercises folder copying, moving, and copying followed by removal on real files in temporary
 * folders. The FS::copy tests set up a source tree, run the copier and compare its return value,
 * its counters, its signals and the resulting tree. They fix what is left out (empty folders,
 * folder links, broken links) and that existing files are kept. FS::copyThenRemove() is held to a
 * stricter rule: the whole tree shape arrives, or the source stays untouched.
 */
#include "core/files/FileCopy.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the list by value to sort a copy; used where files may be reported in whatever order the
// folder is walked.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class FileCopyTest : public QObject {
    Q_OBJECT

private slots:
    void copiesFilesButNotEmptyFolders()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/a/b.txt"), "b"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/.hidden/h"), "h"));
        // Folders come into being only through the files in them, so this one must be missing from
        // the listing below.
        QVERIFY(QDir(source).mkpath(QStringLiteral("empty")));
        FS::copy copier(source, dir.filePath(QStringLiteral("dst")));
        QSignalSpy copiedSpy(&copier, &FS::copy::fileCopied);
        QVERIFY(copier.run(false));
        QCOMPARE(copier.copied(), 2);
        QCOMPARE(copiedSpy.count(), 2);
        // Folders are listed too, which is what shows that "empty" was not created while the
        // hidden folder was.
        QCOMPARE(TestFiles::filesBelow(dir.filePath(QStringLiteral("dst")), TestFiles::Folders::Listed),
                 (QStringList{QStringLiteral(".hidden"), QStringLiteral(".hidden/h"), QStringLiteral("a"), QStringLiteral("a/b.txt")}));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dst/a/b.txt"))), QByteArray("b"));
    }

    void existingDestinationFileIsKept()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/a")), "new a"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/b")), "new b"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("dst/a")), "old a"));
        FS::copy copier(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        QSignalSpy failedSpy(&copier, &FS::copy::copyFailed);
        // One refused file makes the whole run return false, yet b is still copied, as the last
        // check shows.
        QVERIFY(!copier.run(false));
        QCOMPARE(failedSpy.count(), 1);
        // The signal carries the path relative to the source, whereas failedPaths() holds the full
        // destination path.
        QCOMPARE(failedSpy.first().first().toString(), QStringLiteral("a"));
        QCOMPARE(copier.failedPaths(), QStringList{dir.filePath(QStringLiteral("dst/a"))});
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dst/a"))), QByteArray("old a"));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dst/b"))), QByteArray("new b"));
    }

    void fileLinksAreRecreatedFolderAndBrokenLinksSkipped()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/sub/file"), "x"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("outside")), "o"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), source + QStringLiteral("/absolute")));
        // Calls symlink() directly so that the link stores the text "sub/file" as it stands.
        QVERIFY(::symlink("sub/file", QFile::encodeName(source + QStringLiteral("/relative")).constData()) == 0);
        QVERIFY(QFile::link(source + QStringLiteral("/sub"), source + QStringLiteral("/folder-link")));
        // This link leads back to the folder that contains it; a walk that followed folder links
        // would go round in it.
        QVERIFY(QFile::link(source, source + QStringLiteral("/sub/cycle")));
        QVERIFY(QFile::link(source + QStringLiteral("/missing"), source + QStringLiteral("/broken")));

        FS::copy copier(source, dir.filePath(QStringLiteral("dst")));
        QVERIFY(copier.run(false));
        // The two file links count as copied beside sub/file, which makes three.
        QCOMPARE(copier.copied(), 3);
        const QString destination = dir.filePath(QStringLiteral("dst"));
        QCOMPARE(TestFiles::filesBelow(destination, TestFiles::Folders::Listed),
                 (QStringList{QStringLiteral("absolute"), QStringLiteral("relative"), QStringLiteral("sub"),
                              QStringLiteral("sub/file")}));
        // An absolute link keeps its target, even one outside the source.
        QCOMPARE(QFileInfo(destination + QStringLiteral("/absolute")).symLinkTarget(), dir.filePath(QStringLiteral("outside")));
        // A relative link reaches the copy of what the original reached.
        QVERIFY(QFileInfo(destination + QStringLiteral("/relative")).isSymLink());
        // symLinkTarget() resolves the relative text against the folder of the link, so the same
        // stored text now leads into the destination.
        QCOMPARE(QFileInfo(destination + QStringLiteral("/relative")).symLinkTarget(), destination + QStringLiteral("/sub/file"));
    }

    void dryRunCountsWhatTheMatcherTakes_data()
    {
        QTest::addColumn<bool>("whitelist");
        QTest::addColumn<QStringList>("reported");
        // The expected names stand in alphabetical order because the test sorts the reported ones
        // before comparing.
        QTest::newRow("black list") << false << QStringList{QStringLiteral("one"), QStringLiteral("two")};
        QTest::newRow("white list") << true << QStringList{QStringLiteral("skip")};
    }

    void dryRunCountsWhatTheMatcherTakes()
    {
        QFETCH(bool, whitelist);
        QFETCH(QStringList, reported);
        QTemporaryDir dir;
        for (const char *name : {"one", "two", "skip"})
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/") + QString::fromLatin1(name)), name));
        FS::copy copier(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        // The matcher picks out "skip". Without the white list that file is left out; with it, it
        // is the only one taken.
        copier.setMatcher([](const QString &relative) { return relative == QLatin1String("skip"); });
        copier.setWhitelist(whitelist);
        QSignalSpy copiedSpy(&copier, &FS::copy::fileCopied);
        QVERIFY(copier.run(true));
        QStringList names;
        for (const QList<QVariant> &signal : copiedSpy)
            names.append(signal.first().toString());
        QCOMPARE(sorted(names), reported);
        QCOMPARE(copier.copied(), reported.size());
        // A dry run counts and signals as a real one would but must not even create the
        // destination folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dst"))));
    }

    void offsetCopiesTheSubfolder()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/saves/world/level.dat")), "l"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/other")), "o"));
        FS::copy copier(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        QSignalSpy copiedSpy(&copier, &FS::copy::fileCopied);
        QVERIFY(copier.runAt(QStringLiteral("saves"), false));
        QCOMPARE(copiedSpy.count(), 1);
        // The signal's path is relative to the subfolder, so "saves" is missing from it, although
        // the copy lands in dst/saves.
        QCOMPARE(copiedSpy.first().first().toString(), QStringLiteral("world/level.dat"));
        QCOMPARE(TestFiles::filesBelow(dir.filePath(QStringLiteral("dst")), TestFiles::Folders::Listed),
                 (QStringList{QStringLiteral("saves"), QStringLiteral("saves/world"), QStringLiteral("saves/world/level.dat")}));
    }

    void singleFileIsCopiedOntoTheDestination()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "f"));
        // With a file as the source, the destination is the new file's own path and not a folder
        // to put it in; the missing parent "new" is created.
        FS::copy copier(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("new/name")));
        QSignalSpy copiedSpy(&copier, &FS::copy::fileCopied);
        QVERIFY(copier.run(false));
        QCOMPARE(copiedSpy.count(), 1);
        // Relative to itself the source file has an empty path, and that is what the signal
        // carries.
        QCOMPARE(copiedSpy.first().first().toString(), QString());
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("new/name"))), QByteArray("f"));
    }

    void missingSourceFails()
    {
        QTemporaryDir dir;
        FS::copy copier(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("dst")));
        QVERIFY(!copier.run(false));
        // The missing source must show up as a failed path, so that the caller can tell this from
        // a folder with nothing to copy.
        QCOMPARE(copier.failedPaths().size(), 1);
    }

    void blockedDestinationFails()
    {
        // A file where the destination folder should be; works whoever runs the test.
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/a")), "a"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("dst")), "a file"));
        FS::copy copier(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        QVERIFY(!copier.run(false));
        // The file in the way must be neither replaced nor emptied.
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dst"))), QByteArray("a file"));
    }

    void readOnlyDestinationFails()
    {
        // Root may write into the folder whatever its mode says, so the copy would succeed.
        if (::geteuid() == 0)
            QSKIP("Permissions do not bind the superuser");
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/a")), "a"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dst")));
        // Without the write bit the folder can still be entered and listed, but no entry can be
        // created in it.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("dst")), QFile::ReadOwner | QFile::ExeOwner));
        FS::copy copier(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        // A failing QVERIFY returns from the test at once, so the result is stored and the write
        // permission given back before it is checked.
        const bool copied = copier.run(false);
        QFile::setPermissions(dir.filePath(QStringLiteral("dst")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!copied);
    }

    void moveReplacesAnExistingFile()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("from")), "new"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("to")), "old"));
        // Unlike a copy, a move takes the place of an existing file, and the source name must be
        // gone afterwards.
        QVERIFY(FS::movePath(dir.filePath(QStringLiteral("from")), dir.filePath(QStringLiteral("to"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("from"))));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("to"))), QByteArray("new"));
    }

    void copyThenRemoveKeepsTheTreeShape()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/sub/file"), "x"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/.hidden"), "h"));
        // Empty folders, the folder link and the broken link are what FS::copy leaves out; here
        // they have to arrive, since the source is deleted.
        QVERIFY(QDir(source).mkpath(QStringLiteral("empty/deeper")));
        QVERIFY(QFile::link(source + QStringLiteral("/sub"), source + QStringLiteral("/folder-link")));
        QVERIFY(::symlink("missing", QFile::encodeName(source + QStringLiteral("/broken")).constData()) == 0);
        // Listed beforehand because the source no longer exists when the trees are compared.
        const QStringList before = TestFiles::filesBelow(source, TestFiles::Folders::Listed);

        const QString destination = dir.filePath(QStringLiteral("dst"));
        QVERIFY(FS::copyThenRemove(source, destination));
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(TestFiles::filesBelow(destination, TestFiles::Folders::Listed), before);
        // The link stores only "missing", which is resolved against its own folder, so the copy
        // points into the destination.
        QCOMPARE(QFile::symLinkTarget(destination + QStringLiteral("/broken")), destination + QStringLiteral("/missing"));
        QVERIFY(QFileInfo(destination + QStringLiteral("/empty/deeper")).isDir());
    }

    void copyThenRemoveKeepsTheSourceOnFailure_data()
    {
        QTest::addColumn<QString>("obstacle");
        // The rows select the obstacle by a word, as each one needs a different set-up in the
        // test.
        QTest::newRow("file in the way") << QStringLiteral("conflict");
        QTest::newRow("special file") << QStringLiteral("fifo");
        QTest::newRow("destination inside the source") << QStringLiteral("inside");
    }

    void copyThenRemoveKeepsTheSourceOnFailure()
    {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/a"), "a"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/b"), "b"));
        QString destination = dir.filePath(QStringLiteral("dst"));
        // The conflict puts another b at the destination, the pipe is an entry that is neither
        // file, folder nor link, and the last case would have the copy grow inside the tree being
        // copied and then delete it together with the source.
        if (obstacle == QLatin1String("conflict"))
            QVERIFY(TestFiles::write(destination + QStringLiteral("/b"), "other b"));
        else if (obstacle == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(source + QStringLiteral("/pipe")).constData(), 0600) == 0);
        else
            destination = source + QStringLiteral("/inner");
        // Taken after the obstacle is in place, so the pipe belongs to what must survive.
        const QStringList before = TestFiles::filesBelow(source, TestFiles::Folders::Listed);

        QVERIFY(!FS::copyThenRemove(source, destination));
        // The source must be complete, including a file that may have been copied before the
        // obstacle was met.
        QCOMPARE(TestFiles::filesBelow(source, TestFiles::Folders::Listed), before);
        QCOMPARE(TestFiles::read(source + QStringLiteral("/b")), QByteArray("b"));
    }
};

QTEST_GUILESS_MAIN(FileCopyTest)
#include "FileCopyTest.moc"
