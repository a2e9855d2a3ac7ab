/*
 * Tests the path helpers and create_link runs made without the privileged helper. Most tests build
 * a small tree or a few files in a temporary folder, set the options on a create_link and only
 * then call run. With true as its second argument, run just fills linksToMake, which shows what
 * the walk, the depth limit and the matcher selected. With false it makes the links, and the tests
 * look at the disk, the counters and the failure signals.
 */
#include "core/files/links/FileLink.h"
#include "platform/FileSystemQueries.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// a/b/c.txt, a/d.txt and e.txt below the folder.
void makeSmallTree(const QString &root)
{
    // One file each at depth 2, 1 and 0, so that every depth limit under test gives a different
    // list.
    QVERIFY(TestFiles::write(root + QStringLiteral("/a/b/c.txt"), "c"));
    QVERIFY(TestFiles::write(root + QStringLiteral("/a/d.txt"), "d"));
    QVERIFY(TestFiles::write(root + QStringLiteral("/e.txt"), "e"));
}

QStringList sortedSources(const Pairs &pairs, const QString &root)
{
    // Paths are made relative so that the expected lists do not depend on the temporary folder,
    // and sorted because a directory walk promises no order.
    QStringList sources;
    for (const auto &pair : pairs)
        sources.append(QDir(root).relativeFilePath(pair.first));
    std::sort(sources.begin(), sources.end());
    return sources;
}

} // namespace

class FileLinkTest : public QObject {
    Q_OBJECT

private slots:
    void pathDepth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("depth");
        // The depth counts the folders above the last part: a/b/c.txt has a and b, so 2. A dot
        // part adds nothing, and a dot-dot part takes back the folder before it, so a/../c.txt is
        // 0.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("file in the walked folder") << QStringLiteral("c.txt") << 0;
        QTest::newRow("file one folder down") << QStringLiteral("a/c.txt") << 1;
        QTest::newRow("file two folders down") << QStringLiteral("a/b/c.txt") << 2;
        QTest::newRow("dot part") << QStringLiteral("./a/c.txt") << 1;
        QTest::newRow("dot-dot part") << QStringLiteral("a/../c.txt") << 0;
    }

    void pathDepth()
    {
        QFETCH(QString, path);
        QFETCH(int, depth);
        QCOMPARE(FS::pathDepth(path), depth);
    }

    void pathTruncate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("truncated");
        // The last part, the file name, is always dropped, then at most depth + 1 folders are
        // kept: depth 0 leaves a, depth 1 leaves a/b. A larger depth cannot bring c.txt back.
        QTest::newRow("depth 0 keeps the top folder") << QStringLiteral("a/b/c.txt") << 0 << QStringLiteral("a");
        QTest::newRow("depth 1 keeps two folders") << QStringLiteral("a/b/c.txt") << 1 << QStringLiteral("a/b");
        QTest::newRow("depth beyond the path") << QStringLiteral("a/b/c.txt") << 5 << QStringLiteral("a/b");
        QTest::newRow("file in the walked folder") << QStringLiteral("c.txt") << 0 << QString();
        // A negative depth gives an empty path here, while a negative maximum depth on create_link
        // means no limit.
        QTest::newRow("negative depth") << QStringLiteral("a/b/c.txt") << -1 << QString();
        QTest::newRow("empty path") << QString() << 0 << QString();
        QTest::newRow("leading separator kept") << QStringLiteral("/a/b/c.txt") << 1 << QStringLiteral("/a/b");
    }

    void pathTruncate()
    {
        QFETCH(QString, path);
        QFETCH(int, depth);
        QFETCH(QString, truncated);
        QCOMPARE(FS::pathTruncate(path, depth), truncated);
    }

    void collectsFoldersAtMaxDepth_data()
    {
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<QStringList>("linked");
        // a/b/c.txt and a/d.txt lie deeper than 0 and both shorten to a, which must be listed
        // once: a second entry would collide with the first link. e.txt is at depth 0 and stays a
        // file.
        QTest::newRow("depth 0 links the folder once")
            << 0 << QStringList{QStringLiteral("a"), QStringLiteral("e.txt")};
        QTest::newRow("depth 1") << 1 << QStringList{QStringLiteral("a/b"), QStringLiteral("a/d.txt"), QStringLiteral("e.txt")};
        QTest::newRow("no limit links every file")
            << -1 << QStringList{QStringLiteral("a/b/c.txt"), QStringLiteral("a/d.txt"), QStringLiteral("e.txt")};
    }

    void collectsFoldersAtMaxDepth()
    {
        QFETCH(int, maxDepth);
        QFETCH(QStringList, linked);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        makeSmallTree(source);
        FS::create_link links(source, dir.filePath(QStringLiteral("dst")));
        links.setMaxDepth(maxDepth);
        QVERIFY(links.run(QString(), true));
        QCOMPARE(sortedSources(links.linksToMake(), source), linked);
        // Each destination repeats the source's relative path below dst, also where a whole folder
        // is linked.
        for (const auto &[from, to] : links.linksToMake())
            QCOMPARE(QDir(dir.filePath(QStringLiteral("dst"))).relativeFilePath(to), QDir(source).relativeFilePath(from));
        // The dry run must not create even the destination folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dst"))));
    }

    void matcherFiltersTheWalk_data()
    {
        QTest::addColumn<bool>("whitelist");
        QTest::addColumn<QStringList>("linked");
        // The matcher hits only a/d.txt. A black list drops what matches and a white list keeps
        // nothing else, so the two rows split the three files between them.
        QTest::newRow("black list") << false << QStringList{QStringLiteral("a/b/c.txt"), QStringLiteral("e.txt")};
        QTest::newRow("white list") << true << QStringList{QStringLiteral("a/d.txt")};
    }

    void matcherFiltersTheWalk()
    {
        QFETCH(bool, whitelist);
        QFETCH(QStringList, linked);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        makeSmallTree(source);
        FS::create_link links(source, dir.filePath(QStringLiteral("dst")));
        links.setMatcher([](const QString &relative) { return relative == QLatin1String("a/d.txt"); });
        links.setWhitelist(whitelist);
        QVERIFY(links.run(QString(), true));
        QCOMPARE(sortedSources(links.linksToMake(), source), linked);
    }

    void matcherRejectingTheEmptyPathSkipsSinglePairs()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        FS::create_link links(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("link")));
        links.setRecursive(false);
        // A single pair has no walked folder to be relative to, so the matcher is asked about an
        // empty path. The default is a black list, hence a match skips the pair.
        links.setMatcher([](const QString &relative) { return relative.isEmpty(); });
        // A run with nothing left to link is still a success.
        QVERIFY(links.run(QString(), false));
        QVERIFY(links.linksToMake().isEmpty());
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("link"))).isSymLink());
    }

    void singlePairsBecomeFileAndFolderLinks()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inner")));
        // The out folder is missing, so the run has to create it before the first link.
        FS::create_link links({{dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("out/file-link"))},
                               {dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("out/folder-link"))}});
        links.setRecursive(false);
        QSignalSpy linkedSpy(&links, &FS::create_link::fileLinked);
        QVERIFY(links.run(QString(), false));
        QCOMPARE(links.linked(), 2);
        QCOMPARE(linkedSpy.count(), 2);
        const QFileInfo fileLink(dir.filePath(QStringLiteral("out/file-link")));
        QVERIFY(fileLink.isSymLink());
        QCOMPARE(fileLink.symLinkTarget(), dir.filePath(QStringLiteral("file")));
        const QFileInfo folderLink(dir.filePath(QStringLiteral("out/folder-link")));
        QVERIFY(folderLink.isSymLink());
        // Looks through the link: inner is visible only if the link leads to the folder itself.
        QVERIFY(QFileInfo(folderLink.filePath() + QStringLiteral("/inner")).isDir());
    }

    void hardLinksWalkFoldersEvenWhenNotRecursive()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        makeSmallTree(source);
        FS::create_link links(source, dir.filePath(QStringLiteral("dst")));
        // Folders cannot be hard linked, so the walk happens despite this setting, and linked()
        // counts the three files instead of one folder.
        links.setRecursive(false);
        links.setUseHardLinks(true);
        QVERIFY(links.run(QString(), false));
        QCOMPARE(links.linked(), 3);
        const QString copy = dir.filePath(QStringLiteral("dst/a/b/c.txt"));
        QVERIFY(!QFileInfo(copy).isSymLink());
        // The source and the new name share one file, so the count is 2; a copy would have 1.
        QCOMPARE(FileSystemQueries::hardLinkCount(copy), quint64(2));
        QCOMPARE(TestFiles::read(copy), QByteArray("c"));
    }

    void existingDestinationStopsTheRun()
    {
        QTemporaryDir dir;
        for (const char *name : {"one", "two", "three"})
            QVERIFY(TestFiles::write(dir.filePath(QString::fromLatin1(name)), name));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("links/two")), "already here"));
        // The order of the pairs matters: one is linked, two meets the existing file, and three
        // must then never be tried. That leaves one link made and one failure signalled.
        FS::create_link links({{dir.filePath(QStringLiteral("one")), dir.filePath(QStringLiteral("links/one"))},
                               {dir.filePath(QStringLiteral("two")), dir.filePath(QStringLiteral("links/two"))},
                               {dir.filePath(QStringLiteral("three")), dir.filePath(QStringLiteral("links/three"))}});
        links.setRecursive(false);
        QSignalSpy failedSpy(&links, &FS::create_link::linkFailed);
        QVERIFY(!links.run(QString(), false));
        QCOMPARE(links.linked(), 1);
        QVERIFY(links.lastError() == std::errc::file_exists);
        QCOMPARE(failedSpy.count(), 1);
        QCOMPARE(failedSpy.first().at(1).toString(), dir.filePath(QStringLiteral("links/two")));
        QCOMPARE(failedSpy.first().at(3).toInt(), int(EEXIST));
        // The file in the way must keep its content; a run does not overwrite.
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("links/two"))), QByteArray("already here"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("links/three"))));
    }

    void hardLinkToAMissingSourceFails()
    {
        QTemporaryDir dir;
        FS::create_link links(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("hard")));
        // Hard links are used because a symbolic link may point at nothing, whereas a hard link
        // needs an existing file.
        links.setUseHardLinks(true);
        QSignalSpy failedSpy(&links, &FS::create_link::linkFailed);
        QVERIFY(!links.run(QString(), false));
        QCOMPARE(failedSpy.count(), 1);
        QVERIFY(links.lastError() == std::errc::no_such_file_or_directory);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("hard"))));
    }

    void walkSkipsBrokenLinksAndDoesNotFollowFolderLinks()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/sub/file"), "x"));
        QVERIFY(TestFiles::write(source + QStringLiteral("/.hidden"), "h"));
        QVERIFY(QFile::link(source + QStringLiteral("/missing"), source + QStringLiteral("/broken")));
        // Points back at the walked folder. A walk that followed it would go round in circles, and
        // the link itself is not listed either.
        QVERIFY(QFile::link(source, source + QStringLiteral("/sub/cycle")));
        // The two links name each other and never reach a file, so they are left out like the
        // broken one. Making the first before its target exists is fine for symbolic links.
        QVERIFY(QFile::link(source + QStringLiteral("/loop-b"), source + QStringLiteral("/loop-a")));
        QVERIFY(QFile::link(source + QStringLiteral("/loop-a"), source + QStringLiteral("/loop-b")));
        QVERIFY(QFile::link(source + QStringLiteral("/sub/file"), source + QStringLiteral("/file-link")));
        FS::create_link links(source, dir.filePath(QStringLiteral("dst")));
        QVERIFY(links.run(QString(), true));
        // Hidden files are included. A link to a file is listed under its own path, not that of
        // its target.
        QCOMPARE(sortedSources(links.linksToMake(), source),
                 (QStringList{QStringLiteral(".hidden"), QStringLiteral("file-link"), QStringLiteral("sub/file")}));
    }
};

QTEST_GUILESS_MAIN(FileLinkTest)
#include "FileLinkTest.moc"
