/*
 * Tests the FS helpers for paths, names, links, folders, volumes and the trash, mostly as tables
 * of rows with the expected result beside the input. Tests that need files work in a temporary
 * folder: buildTree() creates a tree from short text lines, the function under test changes it,
 * and treeMismatch() compares the outcome with lines of a similar form. A few tests change state
 * of the whole process, such as the working folder, the environment or a file size limit, and
 * confine that change to a scope or undo it before their checks.
 */
#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/SavePathRegistry.h"
#include "core/files/TSaveFile.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/WorkingFolderScope.h"

#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

// Builds a tree under root from lines "path=content" (a file), "path/" (a folder) and
// "path->other" (a symbolic link to root/other).
bool buildTree(const QString &root, const QStringList &layout)
{
    for (const QString &line : layout) {
        // The arrow is looked for first, so a line with "->" anywhere is taken as a link, even if
        // it also holds "=" or ends in a slash.
        if (line.contains(QStringLiteral("->"))) {
            const QStringList parts = line.split(QStringLiteral("->"));
            const QString link = root + QLatin1Char('/') + parts.at(0);
            // The parent folder is made but the target is not looked at, so a line such as
            // "1/w->gone" yields a dangling link.
            if (!QDir().mkpath(QFileInfo(link).absolutePath()) ||
                !QFile::link(root + QLatin1Char('/') + parts.at(1), link))
                return false;
        } else if (line.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(root + QLatin1Char('/') + line))
                return false;
        } else {
            // Only the text between the first and second "=" becomes the content: "a=b=c" would
            // write "b", and "a=" writes an empty file.
            const QStringList parts = line.split(QLatin1Char('='));
            if (!TestFiles::write(root + QLatin1Char('/') + parts.at(0), parts.value(1).toUtf8()))
                return false;
        }
    }
    return true;
}

// Checks lines "path=content" (a file, not a link, with that content) and "path!" (nothing
// there). Returns what differs, or empty.
QString treeMismatch(const QString &root, const QStringList &expected)
{
    for (const QString &line : expected) {
        if (line.endsWith(QLatin1Char('!'))) {
            const QFileInfo info(root + QLatin1Char('/') + line.chopped(1));
            // exists() follows links and is false for a dangling one, so the link itself is asked
            // for as well.
            if (info.exists() || info.isSymLink())
                return line.chopped(1) + QStringLiteral(" exists");
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('='));
        const QString path = root + QLatin1Char('/') + parts.at(0);
        // Comes before the content check because reading follows a link and would accept the
        // content of its target.
        if (QFileInfo(path).isSymLink())
            return parts.at(0) + QStringLiteral(" is a link");
        if (TestFiles::read(path) != parts.value(1).toUtf8())
            return parts.at(0) + QStringLiteral(" holds \"") + QString::fromUtf8(TestFiles::read(path)) +
                   QLatin1Char('"');
    }
    return {};
}


} // namespace

class FileSystemTest : public QObject {
    Q_OBJECT

private slots:
    void writeBytesCreatesTheFolderChain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/c/file.json"));
        // None of the folders a, b and c exists yet, so the write has to create them itself.
        const auto written = FS::writeBytes(path, "{}");
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(TestFiles::read(path), QByteArray("{}"));
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        // The large write overflows the write buffer and fails on the way; the small one stays in
        // the buffer and fails only when it is flushed. Both paths must leave the old file alone.
        QTest::newRow("fails while writing") << 64 * 1024;
        QTest::newRow("fails at the last flush") << 256;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(TestFiles::write(path, "old content"));
        Expected<void> written;
        {
            // The inner scope confines the limit to the one write, so the checks after it run
            // without it.
            FileSizeLimit limit(16);
            written = FS::writeBytes(path, QByteArray(size, 'x'));
        }
        QVERIFY(!written);
        QVERIFY2(written.error().contains(path), qPrintable(written.error()));
        QCOMPARE(TestFiles::read(path), QByteArray("old content"));
        // The settings file must be the only one left, which shows that a half-written temporary
        // file was cleaned up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});
    }

    void readBytesReportsTheFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        const auto result = FS::readBytes(missing);
        QVERIFY(!result);
        // Only the start of the message is compared, because the reason after it comes from the
        // system.
        QVERIFY(result.error().startsWith(QStringLiteral("Unable to open ") + missing + QStringLiteral(" for reading: ")));

        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(TestFiles::write(empty, {}));
        // An empty file is a success that holds an empty array, distinct from the error for a
        // missing one.
        const auto emptyRead = FS::readBytes(empty);
        QVERIFY2(emptyRead, qPrintable(emptyRead.error()));
        QVERIFY(emptyRead->isEmpty());
    }

    void joinPaths_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty first") << "" << "b" << "b";
        QTest::newRow("empty second") << "a" << "" << "a";
        // Joined, the text is a/./x/../y: the dot part drops out and x is cancelled by the
        // dot-dot, which leaves a/y.
        QTest::newRow("dot and dot-dot resolved") << "a/./x" << "../y" << "a/y";
        QTest::newRow("plain") << "/data" << "instances" << "/data/instances";
    }

    void joinPaths()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // QTEST fetches the expected column by its name, so that column needs no QFETCH.
        QTEST(FS::joinPaths(first, second), "joined");
    }

    void unusedPathSkipsEveryTakenName()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("kept");
        // A free name comes back unchanged; a number is added only when the name is taken.
        QCOMPARE(FS::unusedPath(path), path);
        QVERIFY(TestFiles::write(path, "a file"));
        QVERIFY(QDir(dir.path()).mkdir("kept.1"));
        // A dangling link is a taken name too: renaming onto it would replace the link.
        QVERIFY(QFile::link(dir.filePath("nowhere"), path + ".2"));
        // The plain name, .1 and .2 are held by a file, a folder and a link, so .3 is the first
        // free one.
        QCOMPARE(FS::unusedPath(path), path + ".3");
    }

    void confinedPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("placed"); // empty: refused
        QTest::newRow("plain file") << "mods/a.jar" << "/base/mods/a.jar";
        QTest::newRow("backslashes separate") << "mods\\a.jar" << "/base/mods/a.jar";
        QTest::newRow("dot parts dropped") << "./mods/./a.jar" << "/base/mods/a.jar";
        QTest::newRow("empty parts dropped") << "mods//a.jar/" << "/base/mods/a.jar";
        // Only a part that consists entirely of one or two dots is special; dots within a longer
        // name stay.
        QTest::newRow("dots inside names kept") << "a..b/.c/d." << "/base/a..b/.c/d.";
        QTest::newRow("colon inside a name") << "config/a:b.txt" << "/base/config/a:b.txt";
        QTest::newRow("parent part") << "../escape" << "";
        // Dot-dot parts are refused rather than resolved, here after a real folder name and in the
        // next row with backslashes.
        QTest::newRow("parent part inside") << "mods/../../escape" << "";
        QTest::newRow("windows parent part") << "mods\\..\\..\\escape" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("absolute backslash") << "\\Windows\\x" << "";
        // A colon right after a single leading letter reads as a drive and is refused, while the
        // colon in config/a:b.txt above is allowed.
        QTest::newRow("drive letter") << "C:/Windows" << "";
        QTest::newRow("drive relative") << "c:x" << "";
        QTest::newRow("empty") << "" << "";
        // Nothing remains once the dot parts are dropped, and the base folder itself does not
        // count as a place for a file.
        QTest::newRow("only dots and slashes") << "./." << "";
        // Joined from pieces because a string made from a plain literal would end at the NUL.
        QTest::newRow("nul character") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << "";
    }

    void confinedPath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, placed);
        const auto result = FS::confinedPath(QStringLiteral("/base"), relative);
        // The result holds either the placed path or an error text that is not empty.
        QCOMPARE(result.has_value(), !placed.isEmpty());
        if (result)
            QCOMPARE(*result, placed);
        else
            QVERIFY(!result.error().isEmpty());
    }

    void isAtOrBelow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("within");
        QTest::newRow("the folder itself") << "/x/inst" << "/x/inst" << true;
        QTest::newRow("below") << "/x/inst/pack" << "/x/inst" << true;
        // The comparison goes by whole path parts: /x/inst2 starts with the same characters as
        // /x/inst but is not below it.
        QTest::newRow("sibling with the same start") << "/x/inst2" << "/x/inst" << false;
        QTest::newRow("below a sibling") << "/x/inst2/pack" << "/x/inst" << false;
        QTest::newRow("above") << "/x" << "/x/inst" << false;
        // The root already ends in a slash, so a check that simply appends another one would fail
        // here.
        QTest::newRow("below the file-system root") << "/x" << "/" << true;
        QTest::newRow("empty path") << "" << "/x" << false;
    }

    void isAtOrBelow()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QTEST(FS::isAtOrBelow(path, folder), "within");
    }

    void removePathRemovesALinkNotItsTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(TestFiles::write(target + QStringLiteral("/keep.txt"), "keep"));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(target, link));
        // The link points to a folder with a file in it; following the link would delete that
        // file.
        QVERIFY(FS::removePath(link));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(target + QStringLiteral("/keep.txt")), QByteArray("keep"));

        // A link inside a removed folder goes with the folder; its target stays.
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(target, folder + QStringLiteral("/inner")));
        QVERIFY(FS::removePath(folder));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(TestFiles::read(target + QStringLiteral("/keep.txt")), QByteArray("keep"));
    }

    void removePathOfMissingPathSucceeds()
    {
        QTemporaryDir dir;
        // Removing what is not there counts as done, so callers need not check for existence
        // first.
        QVERIFY(FS::removePath(dir.filePath(QStringLiteral("nothing"))));
    }

    // Another owner may remove its own files from a folder while the folder is removed (the
    // worker of an aborted download its temporary file, say); what is gone is no failure.
    void removePathWhileEntriesVanish()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString folder = dir.filePath(QStringLiteral("staging"));
        // One removal rarely lands inside the walk; hundreds of entries, removed in the order
        // the walk lists them, and a few rounds make it all but certain.
        for (int round = 0; round < 20; ++round) {
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < 500; ++i)
                QVERIFY(TestFiles::write(folder + QStringLiteral("/f") + QString::number(i), {}));
            // The second thread waits on this flag, so that its start-up time does not delay it
            // behind the removal.
            std::atomic<bool> go{false};
            // The path is converted while the lambda is created, so the thread owns its copy. The
            // flag is shared by reference, which holds because join() comes before the flag goes
            // out of scope.
            std::thread other([&go, path = std::filesystem::path(QFile::encodeName(folder).toStdString())] {
                while (!go) {
                }
                // The overloads that take an error code do not throw; an exception leaving the
                // thread's function would end the whole program.
                std::error_code error;
                for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
                    std::filesystem::remove(it->path(), error);
            });
            go = true;
            const bool removed = FS::removePath(folder);
            // Joined before any check, because a failing QVERIFY returns from the test and
            // destroying a thread that is still joinable terminates the program.
            other.join();
            QVERIFY(removed);
            QVERIFY(!QFileInfo::exists(folder));
        }
    }

    void saveFilesHoldTheirPrefixUntilTheLastGoes()
    {
        // Declared first and so destroyed last: the registry has to outlive the save files that
        // hold entries in it.
        TestServices services;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("instance.cfg"));
        // Has the shape of a temporary name, the target followed by a dot and random characters,
        // and therefore falls under the prefix.
        const QString temporary = target + QStringLiteral(".ab12Cd");
        {
            TSaveFile first(target);
            QCOMPARE(first.savePathPrefix(), QFileInfo(target).absoluteFilePath() + QLatin1Char('.'));
            {
                TSaveFile second(target);
                QVERIFY(services.registry.isSavePathBusy(temporary));
            }
            // The second file is gone, but the first still holds the same prefix; a plain set of
            // prefixes would have lost it at this point.
            QVERIFY(services.registry.isSavePathBusy(temporary));
        }
        QVERIFY(!services.registry.isSavePathBusy(temporary));
    }
    void clearFolder_data()
    {
        QTest::addColumn<QStringList>("layout"); // under the temporary folder; "box" is cleared
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QStringList>("expected");
        // A missing folder counts as cleared and must not be created by the call.
        QTest::newRow("missing folder") << QStringList{} << true << QStringList{"box!"};
        // A plain file in the folder's place is refused and keeps its content.
        QTest::newRow("file") << QStringList{"box=data"} << false << QStringList{"box=data"};
        // Hidden entries and nested folders go too. The link is removed as an entry of its own, so
        // the file in the folder it points to stays.
        QTest::newRow("full folder")
            << QStringList{"box/a=1", "box/.hidden=2", "box/sub/deep/b=3", "outside/keep=4",
                           "box/link->outside"}
            << true << QStringList{"box/a!", "box/.hidden!", "box/sub!", "box/link!", "outside/keep=4"};
    }

    void clearFolder()
    {
        QFETCH(QStringList, layout);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(buildTree(dir.path(), layout));
        QTEST(FS::clearFolder(dir.filePath(QStringLiteral("box"))), "cleared");
        const QString mismatch = treeMismatch(dir.path(), expected);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void clearFolderKeepsTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(buildTree(dir.path(), {"box/a=1"}));
        QVERIFY(FS::clearFolder(dir.filePath(QStringLiteral("box"))));
        // Tested apart from the table because its expected lines can describe a file or an
        // absence, but not an empty folder.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("box"))).isDir());
    }

    void relativeToCurrent_data()
    {
        QTest::addColumn<QString>("path"); // "%T" is the working folder
        QTest::addColumn<QString>("result");
        QTest::newRow("inside, absolute") << "%T/a/b" << "a/b";
        QTest::newRow("inside, relative") << "a/./b" << "a/b";
        // A path outside the working folder stays absolute and is not turned into a chain of
        // dot-dot parts.
        QTest::newRow("outside") << "/elsewhere/x" << "/elsewhere/x";
    }

    void relativeToCurrent()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        // Declared after dir and thus destroyed before it, so the scope has ended by the time the
        // folder is deleted.
        const WorkingFolderScope current(dir.path());
        QVERIFY(current.entered());
        // The placeholder takes currentPath() and not dir.path(), since the two can differ in text
        // when the temporary folder is reached through a link.
        QTEST(FS::relativeToCurrent(path.replace(QStringLiteral("%T"), QDir::currentPath())), "result");
    }

    void locateExecutable_data()
    {
        QTest::addColumn<QString>("program"); // "%T" is the temporary folder, also the working folder
        QTest::addColumn<QString>("result");  // "*": some absolute path to a file of that name
        QTest::newRow("empty name") << "" << "";
        // Where sh lives differs between systems, so this row asks only for an absolute path with
        // that file name.
        QTest::newRow("on the search path") << "sh" << "*";
        QTest::newRow("not on the search path") << "no-such-program-here" << "";
        // A name with a slash is taken relative to the working folder, which has no bin, and the
        // search path is not consulted although it would lead to a sh.
        QTest::newRow("relative name with slash is not searched") << "bin/sh" << "";
        QTest::newRow("relative name with slash") << "./tool" << "%T/tool";
        QTest::newRow("absolute path") << "%T/tool" << "%T/tool";
        QTest::newRow("not executable") << "%T/plain" << "";
        // A folder usually carries execute bits as well, so the bits alone cannot decide.
        QTest::newRow("folder") << "%T/folder" << "";
    }

    void locateExecutable()
    {
        QFETCH(QString, program);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const WorkingFolderScope current(dir.path());
        QVERIFY(current.entered());
        QVERIFY(buildTree(dir.path(), {"tool=#!/bin/sh", "plain=text", "folder/"}));
        // Makes "tool" executable; "plain" gets no such bit, and that is the difference its row
        // tests.
        QVERIFY(
            QFile::setPermissions(dir.filePath(QStringLiteral("tool")), QFile::ReadOwner | QFile::ExeOwner));
        // replace() alters program itself. The row marked "*" has no placeholder, so the name
        // compared below is still the one from the table.
        const QString found = FS::locateExecutable(program.replace(QStringLiteral("%T"), dir.path()));
        if (result == QLatin1String("*")) {
            QVERIFY2(QFileInfo(found).isAbsolute() && QFileInfo(found).fileName() == program,
                     qPrintable(found));
            return;
        }
        QCOMPARE(found, result.replace(QStringLiteral("%T"), dir.path()));
    }

    void cleanNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // Both kinds of slash are replaced in a file name, while the next row keeps them because
        // path text needs its separators.
        QTest::newRow("file name replaces both slashes") << "file" << "a/b\\c" << "a-b-c";
        QTest::newRow("path text keeps both slashes") << "path" << "a/b\\c" << "a/b\\c";
        QTest::newRow("path text replaces a tab") << "path" << "a\tb" << "a-b";
        // Eight characters in, eight dashes out: each one is replaced by itself, and runs are not
        // merged.
        QTest::newRow("invalid set") << "path" << "<>:\"|?*!" << "--------";
        QTest::newRow("line breaks") << "file" << "a\r\nb" << "a--b";
        QTest::newRow("delete character")
            << "path" << QStringLiteral("a") + QChar(0x7f) + QStringLiteral("b") << "a-b";
        // U+200B is a zero-width space, which could not be seen in a name.
        QTest::newRow("not printable")
            << "file" << QStringLiteral("a") + QChar(0x200B) + QStringLiteral("b") << "a-b";
        QTest::newRow("letters beyond ASCII kept")
            << "file" << QStringLiteral("Tëst Ωx") << QStringLiteral("Tëst Ωx");
        // The full stop and the space are replaced only because the test passes them as extra
        // characters.
        QTest::newRow("extra characters") << "extra" << "a.b c" << "a-b-c";
    }

    void cleanNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const QChar dash(u'-');
        if (kind == QLatin1String("file"))
            QTEST(FS::cleanFileName(text, dash), "cleaned");
        else if (kind == QLatin1String("path"))
            QTEST(FS::cleanPathText(text, dash), "cleaned");
        else
            QTEST(FS::replaceInvalidChars(text, dash, QStringLiteral(". ")), "cleaned");
    }

    void folderNameFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("folderCount");     // folders "1" and "2" are passed in this number
        QTest::addColumn<QStringList>("taken");   // layout lines under the temporary folder
        QTest::addColumn<QString>("name");
        QTest::newRow("one folder, free") << "a/b:c" << 1 << QStringList{} << "a-b-c";
        // The name exists in folder 1, but no folder is passed, so nothing is checked and the
        // cleaned text comes back as it is.
        QTest::newRow("no folders") << "a/b:c" << 0 << QStringList{"1/a-b-c/"} << "a-b-c";
        // The bare name is held by a folder and (1) by a file; either kind makes a name taken, so
        // (2) is next.
        QTest::newRow("two taken") << "a/b:c" << 1 << QStringList{"1/a-b-c/", "1/a-b-c(1)=x"} << "a-b-c(2)";
        // The name has to be free in both folders: "w" is free in the first but taken in the
        // second.
        QTest::newRow("taken in the second folder") << "w" << 2 << QStringList{"2/w/"} << "w(1)";
        QTest::newRow("dangling link takes the name") << "w" << 1 << QStringList{"1/w->gone"} << "w(1)";
        // Inside a folder, dot-dot refers to the parent, so using it as a name would leave the
        // folder.
        QTest::newRow("dot-dot is never a free name") << ".." << 1 << QStringList{} << "..(1)";
        QStringList all{"1/a-b-c/"};
        // Takes the numbers 1 to 9000 on top of the bare name. The search gives up there and
        // returns an empty name, which a caller has to handle.
        for (int number = 1; number <= 9000; ++number)
            all << QStringLiteral("1/a-b-c(%1)=").arg(number);
        QTest::newRow("9000 taken") << "a/b:c" << 1 << all << "";
    }

    void folderNameFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, folderCount);
        QFETCH(QStringList, taken);
        QTemporaryDir dir;
        // Both folders are created for each row, so a result depends on what is in them and on how
        // many are passed.
        QVERIFY(buildTree(dir.path(), QStringList{"1/", "2/"} + taken));
        // Keeps the first folderCount entries: 0 gives an empty list and 1 only the folder "1".
        const QStringList folders =
            QStringList{dir.filePath(QStringLiteral("1")), dir.filePath(QStringLiteral("2"))}.mid(
                0, folderCount);
        QTEST(FS::folderNameFromText(text, folders), "name");
    }

    void pathHasBang_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("bang");
        QTest::newRow("plain") << "/data/instances/a" << false;
        // The mark counts anywhere in the path, not just in the last name.
        QTest::newRow("bang in a parent") << "/data!/instances/a" << true;
        QTest::newRow("bang in a relative folder") << "a!b" << true;
    }

    void pathHasBang()
    {
        QFETCH(QString, folder);
        QTEST(FS::pathHasBang(QDir(folder)), "bang");
    }

    void mergeFolderInto_data()
    {
        QTest::addColumn<QStringList>("layout"); // under the temporary folder: "target", "source", "outside"
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QStringList>("expected");
        // Files from the source win, and files known only to the target stay. The expected
        // source/a=new shows that the source is copied and not moved.
        QTest::newRow("overwrites and keeps")
            << QStringList{"target/a=old", "target/keep=k", "target/sub/keep=k2", "source/a=new",
                           "source/sub/new=n", "source/more/deep/x=x"}
            << true
            << QStringList{"target/a=new", "target/keep=k", "target/sub/keep=k2", "target/sub/new=n",
                           "target/more/deep/x=x", "source/a=new"};
        QTest::newRow("missing target is created")
            << QStringList{"source/a=1"} << true << QStringList{"target/a=1"};
        // Without a source the call fails and the target is left as it was.
        QTest::newRow("missing source") << QStringList{"target/a=1"} << false << QStringList{"target/a=1"};
        // target/config leads out of the target, so writing config/x would create a file in the
        // outside folder. The merge fails instead, and nothing may appear there.
        QTest::newRow("folder link out of the target is not followed")
            << QStringList{"outside/keep=k", "target/config->outside", "source/config/x=evil"} << false
            << QStringList{"outside/x!", "outside/keep=k"};
        // The link gives way to a real file, so the write does not go through it to the file
        // outside. The comparison rejects links, which makes the first expected line prove the
        // replacement.
        QTest::newRow("file link is replaced, its target kept")
            << QStringList{"outside/options=mine", "target/options->outside/options", "source/options=pack"}
            << true << QStringList{"target/options=pack", "outside/options=mine"};
        // This link stays within the target, so x is written through it and turns up in
        // target/real.
        QTest::newRow("folder link inside the target is followed")
            << QStringList{"target/real/", "target/linked->target/real", "source/linked/x=1"} << true
            << QStringList{"target/real/x=1"};
        // Copying through these links would bring content from outside the source into the target.
        // They are passed over without failing the merge.
        QTest::newRow("links in the source are not copied")
            << QStringList{"outside/secret=s", "source/secret->outside/secret", "source/dir->outside",
                           "source/a=1"}
            << true << QStringList{"target/secret!", "target/dir!", "target/a=1"};
        // A file and a folder of the same name cannot be merged. In this row and the next the call
        // fails and what the target had is kept.
        QTest::newRow("file where the source has a folder")
            << QStringList{"target/mods=file", "source/mods/a.jar=jar"} << false
            << QStringList{"target/mods=file"};
        QTest::newRow("folder where the source has a file")
            << QStringList{"target/mods/keep=k", "source/mods=file"} << false
            << QStringList{"target/mods/keep=k"};
    }

    void mergeFolderInto()
    {
        QFETCH(QStringList, layout);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(buildTree(dir.path(), layout));
        QTEST(FS::mergeFolderInto(dir.filePath(QStringLiteral("target")),
                                  dir.filePath(QStringLiteral("source"))),
              "merged");
        const QString mismatch = treeMismatch(dir.path(), expected);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // The prefix marks temporary files that must not remain after success or failure. Their
        // names start with a dot, so the listing needs the Hidden flag; it covers the top level of
        // the target only.
        const QStringList leftovers =
            QDir(dir.filePath(QStringLiteral("target")))
                .entryList({QStringLiteral(".override-*")}, QDir::Hidden | QDir::Files);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));
    }

    void fileSystemTypeName_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("first code") << 0 << "FAT";
        QTest::newRow("several names") << 5 << "EXT2/3/4";
        QTest::newRow("unknown") << 17 << "UNKNOWN";
        // A number outside the known codes, cast to the enum, must still give a name.
        QTest::newRow("no entry") << 200 << "UNKNOWN";
    }

    void fileSystemTypeName()
    {
        QFETCH(int, code);
        QTEST(FS::fileSystemTypeName(FS::FilesystemType(code)), "name");
    }

    void detectFilesystemType_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<FS::FilesystemType>("type");
        QTest::newRow("NTFS") << "NTFS" << FS::FilesystemType::NTFS;
        QTest::newRow("ReFS") << "ReFS" << FS::FilesystemType::REFS;
        // Names need not match exactly: exFAT, FAT32 and vfat contain FAT with differing case and
        // additions, and yield the same type.
        QTest::newRow("exFAT is FAT") << "exFAT" << FS::FilesystemType::FAT;
        QTest::newRow("FAT32") << "FAT32" << FS::FilesystemType::FAT;
        QTest::newRow("vfat") << "vfat" << FS::FilesystemType::FAT;
        QTest::newRow("ext4 is EXT by code order") << "ext4" << FS::FilesystemType::EXT;
        QTest::newRow("hfsplus is HFS by code order") << "hfsplus" << FS::FilesystemType::HFS;
        QTest::newRow("btrfs") << "btrfs" << FS::FilesystemType::BTRFS;
        QTest::newRow("nfs4") << "nfs4" << FS::FilesystemType::NFS;
        QTest::newRow("fuseblk") << "fuseblk" << FS::FilesystemType::FUSEBLK;
        QTest::newRow("bcachefs") << "bcachefs" << FS::FilesystemType::BCACHEFS;
        // An unrecognised name, like the empty one below, gives UNKNOWN and is not an error.
        QTest::newRow("unrecognised") << "tmpfs" << FS::FilesystemType::UNKNOWN;
        QTest::newRow("empty") << "" << FS::FilesystemType::UNKNOWN;
    }

    void detectFilesystemType()
    {
        QFETCH(QString, reported);
        QTEST(FS::detectFilesystemType(reported), "type");
    }

    void describeStorageOfAMissingPathDescribesItsVolume()
    {
        QTemporaryDir dir;
        const FS::FilesystemInfo info = FS::describeStorage(dir.filePath(QStringLiteral("not/yet/there")));
        // None of the parts below dir exists, so the volume expected is the one that holds dir
        // itself.
        const QStorageInfo volume(dir.path());
        QCOMPARE(info.rootPath, volume.rootPath());
        QCOMPARE(info.fsTypeName, QString::fromUtf8(volume.fileSystemType()));
        QCOMPARE(info.fsType, FS::detectFilesystemType(info.fsTypeName));
        // QStorageInfo reports -1 for a volume it cannot read, so a positive size shows that a
        // real one was found.
        QVERIFY(info.bytesTotal > 0);
    }

    void nearestExistingFolder_data()
    {
        QTest::addColumn<QString>("path");    // under the temporary folder, which holds "file"
        QTest::addColumn<QString>("nearest"); // under the temporary folder
        QTest::newRow("existing folder") << "" << "";
        // Despite the function's name an existing file is returned as it is, and the last row
        // stops at a file as well.
        QTest::newRow("existing file") << "file" << "file";
        QTest::newRow("missing chain") << "a/b/c" << "";
        QTest::newRow("missing below a file") << "file/x" << "file";
    }

    void nearestExistingFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, nearest);
        QTemporaryDir dir;
        QVERIFY(buildTree(dir.path(), {"file=x"}));
        // joinPaths() returns the first path unchanged when the second is empty, which is how the
        // empty rows stand for the temporary folder.
        QCOMPARE(FS::nearestExistingFolder(FS::joinPaths(dir.path(), path)),
                 FS::joinPaths(dir.path(), nearest));
    }

    void countHardLinks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("file"));
        QVERIFY(TestFiles::write(file, "x"));
        QCOMPARE(FS::countHardLinks(file), quint64(1));
        // link() gives the same file a second name, so its count rises from 1 to 2.
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("twin"))).constData()),
                 0);
        QCOMPARE(FS::countHardLinks(file), quint64(2));
        // An existing file has at least one name, so 0 can only mean that the count could not be
        // read.
        QCOMPARE(FS::countHardLinks(dir.filePath(QStringLiteral("missing"))), quint64(0));
    }

    void localEncodingSafePathKeepsAPlainPath()
    {
        // Letters, slashes and a space need no conversion, so the path must come back character
        // for character.
        QCOMPARE(FS::localEncodingSafePath(QStringLiteral("/data/instances/a b")),
                 QStringLiteral("/data/instances/a b"));
    }

    void resolveDisabledDuplicate_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("not disabled") << QStringList{"x.jar"} << "x.jar" << "x.jar";
        // Without an enabled x.jar there is nothing to clash with, and the disabled name stays.
        QTest::newRow("no enabled twin")
            << QStringList{"x.jar.disabled"} << "x.jar.disabled" << "x.jar.disabled";
        // The enabled twin exists, so the .disabled ending gives way to .duplicate. The disabled
        // file itself need not be present for that.
        QTest::newRow("twin present") << QStringList{"x.jar"} << "x.jar.disabled" << "x.jar.duplicate";
        // The first duplicate has no number, so the second one is numbered 2.
        QTest::newRow("twin and first duplicate")
            << QStringList{"x.jar", "x.jar.duplicate"} << "x.jar.disabled" << "x.jar.duplicate2";
        QTest::newRow("twin and two duplicates")
            << QStringList{"x.jar", "x.jar.duplicate", "x.jar.duplicate2"} << "x.jar.disabled"
            << "x.jar.duplicate3";
        QTest::newRow("suffix is case-sensitive")
            << QStringList{"x.jar"} << "x.jar.DISABLED" << "x.jar.DISABLED";
    }

    void resolveDisabledDuplicate()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, result);
        QTemporaryDir dir;
        for (const QString &file : present)
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("m/") + file), "x"));
        QCOMPARE(FS::resolveDisabledDuplicate(dir.filePath(QStringLiteral("m/") + name)),
                 dir.filePath(QStringLiteral("m/") + result));
    }

    // "Move to trash" puts the item into the user's trash, making the trash as the desktop would;
    // where none can be made, the item stays for the caller to delete, and nothing lands in the
    // working folder (the program's data folder).
    void trashGoesToTheUsersTrashOrNowhere_data()
    {
        QTest::addColumn<QString>("dataHome"); // below the test's folder
        QTest::addColumn<bool>("trashed");
        QTest::newRow("trash there") << "home/data" << true;
        // The data folder does not exist yet, so it has to be created together with the trash
        // inside it.
        QTest::newRow("data home missing") << "home/missing/share" << true;
        // "blocker" is a regular file, so no folder can be made below it, not even by root.
        QTest::newRow("data home below a file") << "blocker/share" << false;
    }

    void trashGoesToTheUsersTrashOrNowhere()
    {
        QFETCH(QString, dataHome);
        QFETCH(bool, trashed);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("blocker")), "x"));
        // Only the first row uses this ready-made trash, with its files folder for the items and
        // its info folder for their records.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/data/Trash/files"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/data/Trash/info"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("work"))));
        const QString item = dir.filePath(QStringLiteral("home/item.txt"));
        QVERIFY(TestFiles::write(item, "x"));
        const QByteArray home = qgetenv("HOME");
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        // Both variables are redirected, so neither the data folder nor a fallback below the home
        // folder can lead to the real trash of whoever runs the test.
        qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(dataHome).toUtf8());
        // The result is kept for later because a failing check would return before the environment
        // is put back.
        bool moved = false;
        {
            WorkingFolderScope work(dir.filePath(QStringLiteral("work")));
            // The warning must be announced before the call. QTest also fails the test if it does
            // not appear, so this checks that the refusal is logged.
            if (!trashed)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No usable trash folder")));
            moved = FS::trashPath(item);
        }
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", data);
        QCOMPARE(moved, trashed);
        // The item is gone from its place exactly when it was trashed; after a refusal the caller
        // still has it.
        QCOMPARE(QFileInfo::exists(item), !trashed);
        QCOMPARE(QFileInfo::exists(dir.filePath(dataHome + QStringLiteral("/Trash/files/item.txt"))), trashed);
        // The working folder was empty at the start and must still be, hidden entries included.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("work"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(FileSystemTest)
#include "FileSystemTest.moc"
