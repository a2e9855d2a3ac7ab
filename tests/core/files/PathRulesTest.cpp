/*
 * Pins down the path rules of the FS helpers: when a name counts as taken, which strings are plain
 * file names, where a link may point and how an old file is moved out of the way. The name and
 * link rules are checked on strings alone, with nothing created on disk. The other tests build
 * real files and links in a temporary folder that lasts for one row. The set-aside tests also rely
 * on FS::entryExists to see that the old name is free, so look at the entryExists results first
 * when both fail.
 */
#include "core/files/PathRules.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Qt Test runs the private slots as tests and pairs a test with its rows by the "_data" suffix, so
// renaming one of a pair means renaming both.
class PathRulesTest : public QObject {
    Q_OBJECT

private slots:
    void entryExists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("file") << "file" << true;
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("link to a file") << "link to a file" << true;
        QTest::newRow("link to a folder") << "link to a folder" << true;
        // Renaming onto a dangling link would replace it, so it takes up its name.
        QTest::newRow("dangling link") << "dangling link" << true;
    }

    void entryExists()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("entry");
        // Both link targets exist in every row, while "nowhere" is never created, which is what
        // makes the last kind of link dangle.
        QVERIFY(TestFiles::write(dir.filePath("a file"), "x"));
        QVERIFY(QDir(dir.path()).mkdir("a folder"));
        // "nothing" matches no branch and leaves the path free. A new kind needs its own branch,
        // or its row would also run without an entry.
        if (kind == "file")
            QVERIFY(TestFiles::write(path, "x"));
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("entry"));
        else if (kind == "link to a file")
            QVERIFY(QFile::link(dir.filePath("a file"), path));
        else if (kind == "link to a folder")
            QVERIFY(QFile::link(dir.filePath("a folder"), path));
        else if (kind == "dangling link")
            QVERIFY(QFile::link(dir.filePath("nowhere"), path));
        // QFileInfo::exists() follows links and reports false for a dangling one, so that check
        // alone could not satisfy the last row.
        QTEST(FS::entryExists(path), "exists");
    }

    void isPlainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << "mods" << true;
        QTest::newRow("hidden name") << ".minecraft" << true;
        QTest::newRow("dots inside") << "a..b" << true;
        // A colon is allowed here, although "c:x" is refused as a link target further down.
        QTest::newRow("colon inside") << "C:x" << true;
        QTest::newRow("spaces") << " a b " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash inside") << "a/b" << false;
        QTest::newRow("leading slash") << "/a" << false;
        QTest::newRow("trailing slash") << "a/" << false;
        QTest::newRow("backslash inside") << "a\\b" << false;
        // The string is joined from pieces because a conversion from the plain literal "a\0b"
        // would stop at the nul and test just "a".
        QTest::newRow("nul character") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << false;
    }

    void isPlainFileName()
    {
        QFETCH(QString, name);
        QTEST(FS::isPlainFileName(name), "plain");
    }

    void linkStaysBelowRoot_data()
    {
        QTest::addColumn<QString>("link"); // below the root
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("stays");
        QTest::newRow("sibling") << "a/link" << "b" << true;
        QTest::newRow("into a folder") << "link" << "lib/b" << true;
        QTest::newRow("up to a sibling folder") << "a/link" << "../b" << true;
        // The link lies three folders deep, so two steps up end in "a" and the target is a/x.
        QTest::newRow("up as far as it lies") << "a/b/c/link" << "../../x" << true;
        QTest::newRow("its own folder") << "a/link" << "." << true;
        QTest::newRow("dot parts") << "a/link" << "./.././b/./c" << true;
        // Backslashes split the target, otherwise "..\\..\\x" below would pass as one odd name. In
        // the link's own path they add no depth, so "a\\b" lies at the top and "../x" leaves the
        // root.
        QTest::newRow("backslash separates") << "a/link" << "..\\b" << true;
        QTest::newRow("up above the root") << "a/link" << "../../x" << false;
        QTest::newRow("up from the top") << "link" << "../x" << false;
        QTest::newRow("backslashes up above the root") << "a/link" << "..\\..\\x" << false;
        // A ".." after a name steps back from wherever that name leads, which may be a link.
        QTest::newRow("up after a name") << "a/link" << "b/../c" << false;
        QTest::newRow("up after a name, then out") << "a/link" << "b/../../../x" << false;
        QTest::newRow("backslash in the link's name is no folder") << "a\\b" << "../x" << false;
        QTest::newRow("link placed above the root") << "../link" << "x" << false;
        QTest::newRow("empty target") << "link" << "" << false;
        QTest::newRow("nul character")
            << "link" << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << false;
        QTest::newRow("drive letter") << "link" << "C:/x" << false;
        QTest::newRow("drive relative") << "link" << "c:x" << false;
        QTest::newRow("absolute backslash") << "link" << "\\x" << false;
        // Where the rules of archives and runtime manifests differed, the stricter one holds:
        // an absolute target does not move with a staged tree, even one pointing inside it...
        QTest::newRow("absolute") << "link" << "/etc/passwd" << false;
        // The function receives just the link and the target, so it has no root to compare an
        // absolute path with.
        QTest::newRow("absolute into the root") << "a/link" << "/tmp/root/a/b" << false;
        // ...and a link to the root itself is no place below it.
        QTest::newRow("the root from the top") << "link" << "." << false;
        // A target may pass through the root but not end on it: from "a", ".." ends at depth 0,
        // while "../b" touches 0 and ends at 1.
        QTest::newRow("the root from a folder") << "a/link" << ".." << false;
        QTest::newRow("the root from deeper") << "a/b/link" << "../../." << false;
    }

    void linkStaysBelowRoot()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QTEST(FS::linkStaysBelowRoot(link, target), "stays");
    }

    void setAside_data()
    {
        // "file" has to come first, since the test treats the entries after it as earlier asides.
        QTest::addColumn<QStringList>("before"); // files and their content, "name=content"
        QTest::addColumn<QString>("keptAs");     // empty: nothing to set aside
        QTest::newRow("nothing there") << QStringList() << "";
        QTest::newRow("a file") << QStringList{"file=old"} << "file.bad";
        QTest::newRow("aside name taken")
            << QStringList{"file=old", "file.bad=earlier", "file.bad.1=earlier"} << "file.bad.2";
    }

    void setAside()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, keptAs);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        for (const QString &line : before)
            QVERIFY(TestFiles::write(dir.filePath(line.section('=', 0, 0)), line.section('=', 1).toUtf8()));

        const auto kept = FS::setAside(dir.filePath("file"), dir.filePath("file.bad"));
        QVERIFY2(kept, qPrintable(kept.error()));
        // Having nothing to move is a success with an empty path, not an error.
        QCOMPARE(*kept, keptAs.isEmpty() ? QString() : dir.filePath(keptAs));
        QVERIFY(!FS::entryExists(dir.filePath("file")));
        if (!keptAs.isEmpty())
            QCOMPARE(TestFiles::read(dir.filePath(keptAs)), QByteArray("old"));
        // Names already taken keep their content, so a new aside never overwrites an earlier one.
        for (const QString &line : before.mid(1))
            QCOMPARE(TestFiles::read(dir.filePath(line.section('=', 0, 0))), QByteArray("earlier"));
    }

    void setAsideMovesADanglingLink()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("file")));
        const auto kept = FS::setAside(dir.filePath("file"), dir.filePath("file.bad"));
        QVERIFY2(kept, qPrintable(kept.error()));
        // The link itself has moved and still points to the same missing place.
        QCOMPARE(QFileInfo(*kept).symLinkTarget(), dir.filePath("nowhere"));
        QVERIFY(!FS::entryExists(dir.filePath("file")));
    }

    void setAsideFailureNamesBothPlaces()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("file"), "old"));
        // The parent folder is never created, so the move fails whatever rights the user running
        // the test has.
        const QString aside = dir.filePath("missing folder/file.bad");
        const auto kept = FS::setAside(dir.filePath("file"), aside);
        QVERIFY(!kept);
        // The aside path does not contain the path of "file", so each check needs its own mention
        // in the message.
        QVERIFY2(kept.error().contains(dir.filePath("file")) && kept.error().contains(aside), qPrintable(kept.error()));
        QCOMPARE(TestFiles::read(dir.filePath("file")), QByteArray("old"));
    }
};

// The tests need no display, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PathRulesTest)
#include "PathRulesTest.moc"
