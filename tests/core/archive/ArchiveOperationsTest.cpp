/*
 * Runs the archive operations on small archives made on the spot and compares the files, the
 * returned names and the error texts with what is expected. Most tests follow one path:
 * makeArchive() writes an archive into a temporary folder, an extraction runs on it, and tree()
 * shows what is on disk, often against a listing taken before, so that a stray file anywhere in
 * that folder counts as a failure. The later tests cover merging into a writer, listing folders
 * and logging. Operations return a result that is false on failure and then carries the error
 * text. Slots ending in _data supply the rows for the test of the same name.
 */
#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveWriter.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"

#include <QTest>
#include <QSet>
#include <QFile>
#include <QRandomGenerator>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QFileInfoList>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtEndian>

#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace ArchiveFixtures;

namespace {

// Every path under folder, relative to it, except those under the skipped sub-folder.
QStringList tree(const QString &folder, const QString &skipped = QString())
{
    // Folders are listed along with files, so a folder left behind by a failed extraction shows up
    // in a comparison as well.
    QStringList paths = TestFiles::filesBelow(folder, TestFiles::Folders::Listed);
    if (!skipped.isEmpty())
        paths.removeIf([&skipped](const QString &path) {
            // The slash keeps the match to whole path parts: skipping "target" drops "target" and
            // "target/a", but would keep "target2".
            return path == skipped || path.startsWith(skipped + '/');
        });
    return paths;
}


// Makes the paths relative to root without resolving links, so a file reached through a link is
// named by the way it was reached, such as "linked/other.txt".
QList<QString> names(const QFileInfoList &files, const QString &root)
{
    QList<QString> result;
    for (const QFileInfo &file : files)
        result.append(QDir(root).relativeFilePath(file.absoluteFilePath()));
    return result;
}

} // namespace

// Each test works in a temporary folder of its own, so the tests do not depend on the order they
// run in. What they change for the whole process, the locale and the logging rules, they put back
// themselves.
class ArchiveOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void extractsWholeArchiveInOrder()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {folderEntry("a/"), fileEntry("a/b/c.txt", "c"),
                                      fileEntry("top.txt", "top"), fileEntry("empty.txt", "")}));
        const QString target = dir.filePath("target");

        const auto written = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(written, qPrintable(written.error()));
        // The list follows the archive, not the alphabet, and a folder entry keeps its trailing
        // slash. The folder a/b is made on the way to c.txt but has no entry, so it is not
        // reported.
        QCOMPARE(*written, QStringList({target + "/a/", target + "/a/b/c.txt", target + "/top.txt",
                                        target + "/empty.txt"}));
        QCOMPARE(TestFiles::read(target + "/a/b/c.txt"), QByteArray("c"));
        QCOMPARE(TestFiles::read(target + "/top.txt"), QByteArray("top"));
        // An entry without data must still give a file.
        QVERIFY(QFileInfo(target + "/empty.txt").isFile());
    }

    void extractsTarWithDotFolder()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.tar.zst");
        // Tars packed from within a folder often begin with "./", which stands for the target
        // folder itself. It must be neither refused nor taken as a name, and "./bin/java" must
        // land at bin/java.
        QVERIFY(
            makeArchive(archive, {folderEntry("./"), fileEntry("./bin/java", "#!", 0755)}, "pax", "zstd"));
        const QString target = dir.filePath("target");
        const auto written = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(TestFiles::read(target + "/bin/java"), QByteArray("#!"));
        // A java binary is of no use without its execute right, so the mode has to come through
        // along with the data.
        QVERIFY(QFileInfo(target + "/bin/java").permissions() & QFileDevice::ExeOwner);
    }

    void emptyArchivesGiveNoFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("oneFileError"); // of extractOneFile, %1 the archive; empty: succeeds
        // Asking a valid empty zip for one file counts as success although nothing is written; the
        // other rows report the missing entry.
        QTest::newRow("22-byte empty zip") << emptyZip() << QList<Entry>() << "";
        QTest::newRow("zero-byte file") << QByteArray() << QList<Entry>() << "No entry named a in archive %1";
        // Folder entries by themselves count as nothing to extract: the test expects no reported
        // names and no folders on disk.
        QTest::newRow("folders only") << QByteArray() << QList<Entry>{folderEntry("a/"), folderEntry("a/b/")}
                                      << "No entry named a in archive %1";
    }

    void emptyArchivesGiveNoFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, oneFileError);
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.zip");
        // Rows without entries write their raw bytes as the archive; the others have it built from
        // the entries.
        QVERIFY(entries.isEmpty() ? TestFiles::write(archive, content) : makeArchive(archive, entries));
        const QString target = dir.filePath("target");

        const auto written = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(written, qPrintable(written.error()));
        QVERIFY(written->isEmpty());
        QVERIFY(tree(target).isEmpty());

        const auto one = ZLRZip::extractOneFile(archive, "a", dir.filePath("one"));
        // A success is compared with an empty error text. arg() is kept away from that empty text,
        // since without a %1 to replace it would print a warning.
        QCOMPARE(one.error(), oneFileError.isEmpty() ? oneFileError : oneFileError.arg(archive));
        // Holds for the successful row as well: no entry means no output file.
        QVERIFY(!QFileInfo::exists(dir.filePath("one")));
    }

    // Only an end-of-central-directory record with nothing in it is an empty zip; any other
    // file of its size is read as what it is, and a file that is no archive is no success.
    void fileOfEmptyZipSizeIsNotTakenAsEmpty()
    {
        const QByteArray content("twenty-two bytes of it");
        // Guards the test itself: if the text had another length than the empty zip, a check by
        // size alone would no longer be caught here.
        QCOMPARE(content.size(), emptyZip().size());
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.zip");
        QVERIFY(TestFiles::write(archive, content));

        const auto written = ZLRZip::extractWholeArchive(archive, dir.filePath("target"));
        QVERIFY2(!written, "a file that is no empty zip was extracted as one");
        // Only the start is compared, because the rest of the message is the library's own
        // wording.
        QVERIFY2(written.error().startsWith("Failed to open archive file " + archive), qPrintable(written.error()));
        const auto one = ZLRZip::extractOneFile(archive, "a", dir.filePath("one"));
        QVERIFY2(!one, "a file that is no empty zip was extracted as one");
        QVERIFY2(one.error().startsWith("Failed to open archive file " + archive), qPrintable(one.error()));
        QVERIFY(!QFileInfo::exists(dir.filePath("one")));
    }

    void cleansNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        // Characters that are not allowed in file names turn into "-", one for one.
        QTest::newRow("name with a colon") << "a:b.txt"
                                           << "a-b.txt";
        // A backslash is a separator here rather than a forbidden character, so the entry lands in
        // a folder named dir.
        QTest::newRow("name with a backslash") << "dir\\c.txt"
                                               << "dir/c.txt";
        QTest::newRow("name with a question mark") << "what?.txt"
                                                   << "what-.txt";
    }

    void cleansNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {fileEntry(name, "x")}));
        const QString target = dir.filePath("target");
        const auto result = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(result, qPrintable(result.error()));
        // The returned path is the one on disk, not the name in the archive; a caller that opened
        // the archive's name would find nothing.
        QCOMPARE(*result, QStringList(target + '/' + written));
        QCOMPARE(TestFiles::read(target + '/' + written), QByteArray("x"));
    }

    // Names are UTF-8 in zips and pax headers, and on disk, whatever locale the process runs in.
    void namesKeepEveryCharacterInTheCLocale_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("zip") << "zip";
        QTest::newRow("tar") << "pax";
    }

    void namesKeepEveryCharacterInTheCLocale()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString archive = dir.filePath("names");
        // Accented Latin letters, Chinese characters and a blank: a conversion through the "C"
        // locale, which knows ASCII only, would lose or change the name.
        const QString name = QStringLiteral("mods/\u00FCn\u00EFc\u00F8d\u00E9 \u6587\u4EF6.jar");
        QVERIFY(makeArchive(archive, {fileEntry(name, "x")}, format));
        // Asks for the current locale without changing it. The answer is copied at once, because
        // the next call of setlocale may overwrite the library's buffer.
        const QByteArray previous = setlocale(LC_ALL, nullptr);
        // The archive is already made, so only the extraction runs in the "C" locale.
        setlocale(LC_ALL, "C");
        const QString target = dir.filePath("target");
        const auto written = ZLRZip::extractWholeArchive(archive, target);
        // Restored before the first check: a failing QVERIFY returns from the function and would
        // leave the "C" locale to the tests that follow.
        setlocale(LC_ALL, previous.constData());
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, QStringList(target + '/' + name));
        QCOMPARE(TestFiles::read(target + '/' + name), QByteArray("x"));
    }

    void extractSubDirTakesEntriesBelowPrefix()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("pack.zip");
        QVERIFY(
            makeArchive(archive, {fileEntry("manifest.json", "{}"), fileEntry("overrides/config/a.txt", "a"),
                                  fileEntry("other/b.txt", "b")}));
        const QString target = dir.filePath("instance");
        ZLRZip::ArchiveReader reader(archive);
        // The prefix selects the entries and is cut from their names: "overrides/config/a.txt"
        // becomes "config/a.txt" below the target.
        const auto written = ZLRZip::extractSubDir(&reader, "overrides/", target);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, QStringList(target + "/config/a.txt"));
        // Neither manifest.json nor other/b.txt may appear, nor a folder named overrides.
        QCOMPARE(tree(target), QStringList({"config", "config/a.txt"}));
    }

    // Each hostile archive is refused with its reason; nothing lands outside the target, and
    // the files written before the refusal are removed again.
    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("error");
        // Comes first in every row, so that something has been written by the time the hostile
        // entry is met and the clean-up has work to do.
        const Entry good = fileEntry("good/first.txt", "first");
        // %T: the target folder.
        const QString outside =
            "Extracting %1 was cancelled, because it was effectively outside of the target path %T";
        // arg() fills the numbered places here and leaves %T alone; the test replaces that one
        // once the temporary folder is known.
        const QString linkOut = "Cannot extract %1: it links to %2, which is outside of %T";
        // The same names are tried in both formats, since each stores and reads names in its own
        // way.
        for (const QString format : {"zip", "pax"}) {
            const QByteArray kind = format == "zip" ? "zip" : "tar";
            QTest::addRow("%s entry ../evil.txt", kind.constData())
                << format << QList<Entry>{good, fileEntry("../evil.txt", "evil")}
                << outside.arg("../evil.txt");
            QTest::addRow("%s entry good/../../evil.txt", kind.constData())
                << format << QList<Entry>{good, fileEntry("good/../../evil.txt", "evil")}
                << outside.arg("good/../../evil.txt");
            // The backslash is turned into a slash before the check, which is why the error shows
            // "../evil.txt".
            QTest::addRow("%s entry ..\\evil.txt", kind.constData())
                << format << QList<Entry>{good, fileEntry("..\\evil.txt", "evil")}
                << outside.arg("../evil.txt");
            // One leading slash is dropped, as for a plain absolute name; what remains,
            // "/absolute/evil.txt", is still absolute and is refused.
            QTest::addRow("%s entry with two leading slashes", kind.constData())
                << format << QList<Entry>{good, fileEntry("//absolute/evil.txt", "evil")}
                << outside.arg("/absolute/evil.txt");
            // A link target counts from the folder of the link: from target/good, "../../x" climbs
            // first to the target and then out of it.
            QTest::addRow("%s symlink to ../../x", kind.constData())
                << format << QList<Entry>{good, symlinkEntry("good/link", "../../x")}
                << linkOut.arg("good/link", "../../x");
            QTest::addRow("%s symlink to an absolute path", kind.constData())
                << format << QList<Entry>{good, symlinkEntry("link", "/etc")} << linkOut.arg("link", "/etc");
            // Read as text, "s/y/../../outside" stays inside. But s/y leads to z, so on disk the
            // first ".." goes from z to the target and the second out of it. The check has to
            // follow the links already written, not just shorten the path.
            QTest::addRow("%s symlink climbing out through an earlier symlink", kind.constData())
                << format
                << QList<Entry>{good, folderEntry("z/"), folderEntry("s/"), symlinkEntry("s/y", "../z"),
                                symlinkEntry("x", "s/y/../../outside")}
                << linkOut.arg("x", "s/y/../../outside");
            // The link itself is harmless, as it leads to a folder in the target. What is refused
            // is writing another entry through it.
            QTest::addRow("%s file through a symlink entry", kind.constData())
                << format
                << QList<Entry>{good, symlinkEntry("link", "good"), fileEntry("link/evil.txt", "evil")}
                << "Cannot extract through symlink ";
            // Here the link sits in a folder the extraction made itself and points back at that
            // folder, so knowing the folder is not enough to skip the check for links.
            QTest::addRow("%s file through a symlink entry in a folder it made", kind.constData())
                << format
                << QList<Entry>{good, symlinkEntry("good/link", "."), fileEntry("good/link/evil.txt", "evil")}
                << "Cannot extract through symlink ";
        }
        // A hard link's target counts from the root of the extraction, not from the link's own
        // folder, so a single ".." is enough to leave it.
        QTest::newRow("tar hard link to ../outside")
            << "pax" << QList<Entry>{good, hardlinkEntry("evil", "../outside")} << linkOut.arg("evil", "../outside");
        QTest::newRow("tar hard link to an absolute path")
            << "pax" << QList<Entry>{good, hardlinkEntry("evil", "/etc/hostname")}
            << linkOut.arg("evil", "/etc/hostname");
    }

    void hostileArchivesAreRefused()
    {
        QFETCH(QString, format);
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Lies just where "../outside" leads from the target, so the hard link row would find a
        // real file to link to and could damage it.
        QVERIFY(TestFiles::write(dir.filePath("outside"), "keep"));
        const QString archive = dir.filePath("hostile");
        QVERIFY(makeArchive(archive, entries, format));
        const QString target = dir.filePath("target");
        // The target is left out because it is checked separately; everything beside it, the
        // archive included, must stay as it is.
        const QStringList before = tree(dir.path(), "target");

        const auto written = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY(!written);
        // The row's text is copied before the replacement, as replace() changes the string it is
        // called on.
        QVERIFY2(written.error().startsWith(QString(error).replace("%T", target)), qPrintable(written.error()));
        QCOMPARE(tree(dir.path(), "target"), before);
        QCOMPARE(TestFiles::read(dir.filePath("outside")), QByteArray("keep"));
        QCOMPARE(TestFiles::filesBelow(target), QStringList());
    }

    // Names the formats' own readers place inside the target are extracted there: one leading
    // "/" is dropped, and ".." parts that stay inside are resolved.
    void namesThatStayInsideAreExtracted_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        for (const QString format : {"zip", "pax"}) {
            const QByteArray kind = format == "zip" ? "zip" : "tar";
            // With one leading slash dropped, "/absolute/file.txt" becomes a path below the
            // target, unlike the name with two slashes that is refused above.
            QTest::addRow("%s entry with an absolute path", kind.constData())
                << format << "/absolute/file.txt"
                << "absolute/file.txt";
            // "a/../b.txt" never leaves the target and resolves to "b.txt"; refusing every name
            // that contains ".." would be too strict.
            QTest::addRow("%s entry climbing back in", kind.constData()) << format << "a/../b.txt"
                                                                        << "b.txt";
        }
    }

    void namesThatStayInsideAreExtracted()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString archive = dir.filePath("a");
        QVERIFY(makeArchive(archive, {fileEntry(name, "x")}, format));
        const QString target = dir.filePath("target");
        const auto result = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(*result, QStringList(target + '/' + written));
        QCOMPARE(TestFiles::read(target + '/' + written), QByteArray("x"));
        // Only the archive itself, which is named a, may lie beside the target.
        QCOMPARE(tree(dir.path(), "target"), QStringList("a"));
    }

    // A failed extraction takes away every file and folder it made, whatever the entries that
    // made them, and the target folder when it made that too.
    void failedExtractionRemovesAllItMade_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("targetExists");
        // Placed last in every row, so that all other entries are on disk when the extraction
        // fails.
        const Entry evil = fileEntry("../evil.txt", "evil");
        // Neither "new" nor "new/target" exists before, so both have to go again.
        QTest::newRow("target folder and the folders above it")
            << "zip" << QList<Entry>{fileEntry("a.txt", "a"), evil} << false;
        // The folders a and a/b have no entries of their own; they are made only to hold c.txt and
        // must be remembered all the same.
        QTest::newRow("folders on the way to a file")
            << "zip" << QList<Entry>{fileEntry("a/b/c.txt", "c"), evil} << true;
        // The same path is first a folder and then a file. The clean-up has to remove what is
        // there at the end, not what it noted first.
        QTest::newRow("file where the archive first made a folder")
            << "zip" << QList<Entry>{folderEntry("x/"), fileEntry("x", "file"), evil} << true;
    }

    void failedExtractionRemovesAllItMade()
    {
        QFETCH(QString, format);
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        const QString archive = dir.filePath("a");
        QVERIFY(makeArchive(archive, entries, format));
        const QString target = dir.filePath("new/target");
        // When the target is there beforehand it is part of the listing below, so the final
        // comparison demands that it stays; otherwise it demands that it goes, with its parent.
        if (targetExists)
            QVERIFY(QDir().mkpath(target));
        const QStringList before = tree(dir.path());

        const auto written = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY(!written);
        QVERIFY2(written.error().startsWith("Extracting ../evil.txt was cancelled"), qPrintable(written.error()));
        QCOMPARE(tree(dir.path()), before);
    }

    // A link already in the target folder (the user's own) is never written through.
    void linksInTheTargetAreNotFollowed_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("error"); // empty: succeeds
        // saves is a link to a folder beside the target, set up by the test as a user might have
        // done to keep saves elsewhere.
        QTest::newRow("file below a link to outside")
            << QList<Entry>{fileEntry("saves/evil.txt", "evil")} << "Cannot extract through symlink ";
        // Nothing would be written outside, but the link would give the archive a second name for
        // the user's file, through which it could later be changed.
        QTest::newRow("hard link through a link to outside")
            << QList<Entry>{hardlinkEntry("stolen", "saves/secret.txt")} << "Cannot extract through symlink ";
        // Succeeds, but not through the link: the link gives way to a real folder, and the folder
        // it led to keeps its contents and its mode.
        QTest::newRow("folder entry at a link to outside") << QList<Entry>{folderEntry("saves/")} << "";
        // The folder d is real when it is made and a link by the time d/x.txt is written, so a
        // check done once for d must not be reused after the link entry.
        QTest::newRow("folder replaced by a link, then a file below it")
            << QList<Entry>{fileEntry("real/a.txt", "a"), folderEntry("d/"), symlinkEntry("d", "real"),
                            fileEntry("d/x.txt", "x")}
            << "Cannot extract through symlink ";
        // Folders an entry made are trusted to hold only what the extraction wrote, until an
        // entry writes over them.
        QTest::newRow("folder made by an entry in one made by an entry, replaced by a link")
            << QList<Entry>{fileEntry("real/a.txt", "a"), folderEntry("p/"), folderEntry("p/d/"),
                            symlinkEntry("p/d", "../real"), fileEntry("p/d/x.txt", "x")}
            << "Cannot extract through symlink ";
    }

    void linksInTheTargetAreNotFollowed()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside");
        QVERIFY(TestFiles::write(outside + "/secret.txt", "secret"));
        // Rights for the owner alone, while folder entries carry 0755: if a folder entry's mode
        // were applied through the link, the comparison at the end would show it.
        QVERIFY(QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
        const QString target = dir.filePath("target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(outside, target + "/saves"));
        const QString archive = dir.filePath("a.tar");
        QVERIFY(makeArchive(archive, entries, "pax"));
        // Taken after the set-up and before the extraction, as the value the folder must still
        // have afterwards.
        const auto permissions = QFileInfo(outside).permissions();

        const auto written = ZLRZip::extractWholeArchive(archive, target);
        if (error.isEmpty()) {
            QVERIFY2(written, qPrintable(written.error()));
            // Shows that the link was replaced by a folder instead of being followed.
            QVERIFY(!QFileInfo(target + "/saves").isSymLink());
        } else {
            QVERIFY(!written);
            QVERIFY2(written.error().startsWith(error), qPrintable(written.error()));
        }
        // Checked for every row, whether it succeeds or fails: the linked folder holds its one
        // file and nothing else.
        QCOMPARE(tree(outside), QStringList("secret.txt"));
        QCOMPARE(QFileInfo(outside).permissions(), permissions);
    }

    void damagedArchivesFailAndRollBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("truncate");
        QTest::newRow("truncated zip") << "zip" << true;
        QTest::newRow("truncated tar") << "pax" << true;
        // Only for zip, which keeps a checksum of each entry's data; tar has one for its headers
        // alone, so changed file data would go unnoticed.
        QTest::newRow("zip entry with a bad checksum") << "zip" << false;
    }

    void damagedArchivesFailAndRollBack()
    {
        QFETCH(QString, format);
        QFETCH(bool, truncate);
        QTemporaryDir dir;
        const QString whole = dir.filePath("whole");
        QList<Entry> entries;
        // The fixed seed gives the same bytes in each run. Random data hardly compresses, so the
        // eight entries of 16 KiB make up nearly all of the archive and its middle falls among
        // them.
        QRandomGenerator generator(7);
        for (int i = 0; i < 8; ++i) {
            QByteArray data(16384, Qt::Uninitialized);
            for (char &byte : data)
                byte = char(generator.bounded(256));
            entries.append(fileEntry(QStringLiteral("f%1.bin").arg(i), data));
        }
        QVERIFY(makeArchive(whole, entries, format));
        QByteArray bytes = TestFiles::read(whole);
        if (truncate) {
            // Half of the file still holds the first entries whole, so some files are written
            // before the damage is reached and have to be removed again.
            bytes.truncate(bytes.size() / 2);
        } else {
            const qsizetype at = bytes.size() / 2;
            // The exclusive-or with 0x55 flips four bits, so the byte is sure to differ from what
            // it was.
            bytes[at] = char(bytes[at] ^ 0x55);
        }
        const QString damaged = dir.filePath("damaged");
        QVERIFY(TestFiles::write(damaged, bytes));
        const QString target = dir.filePath("target");

        const auto written = ZLRZip::extractWholeArchive(damaged, target);
        QVERIFY2(!written, "a damaged archive is no successful extraction");
        // The failure must come with a reason, though its wording is left open, since it depends
        // on where the library notices the damage.
        QVERIFY(!written.error().isEmpty());
        QCOMPARE(TestFiles::filesBelow(target), QStringList());
    }

    void rollbackKeepsWhatWasThereBefore()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        // The user's folder has the same name as a folder entry of the archive, so the clean-up
        // must not take it for one the extraction made.
        QVERIFY(TestFiles::write(target + "/config/user.txt", "mine"));
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {folderEntry("config/"), fileEntry("config/a.txt", "a"),
                                      fileEntry("../evil.txt", "evil")}));
        QVERIFY(!ZLRZip::extractWholeArchive(archive, target));
        // config/a.txt is gone again, while the folder and the user's file in it remain.
        QCOMPARE(tree(target), QStringList({"config", "config/user.txt"}));
    }

    // What the archive replaced stays, with the archive's contents: only what the extraction
    // added goes again. A folder entry over the user's folder makes nothing in it the
    // extraction's.
    void rollbackKeepsReplacedFiles()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        QVERIFY(TestFiles::write(target + "/options.txt", "mine"));
        QVERIFY(TestFiles::write(target + "/config/options.txt", "mine"));
        // An empty folder is the hard case: it would be easy to remove by mistake, since nothing
        // in it holds it back.
        QVERIFY(QDir().mkpath(target + "/empty"));
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {fileEntry("options.txt", "theirs"), folderEntry("empty/"),
                                      folderEntry("config/"), fileEntry("config/options.txt", "theirs"),
                                      fileEntry("new.txt", "new"), fileEntry("../evil.txt", "evil")}));
        QVERIFY(!ZLRZip::extractWholeArchive(archive, target));
        // new.txt is the only file the archive added, so it alone is missing. The two replaced
        // files are still listed, because deleting them would leave the user with neither version.
        QCOMPARE(tree(target), QStringList({"config", "config/options.txt", "empty", "options.txt"}));
    }

    void privilegeBitsAreNotRestored()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("a.tar");
        QVERIFY(
            makeArchive(archive, {fileEntry("setuid", "x", 04755), fileEntry("setgid", "y", 02755)}, "pax"));
        const QString target = dir.filePath("target");
        QVERIFY(ZLRZip::extractWholeArchive(archive, target));
        // Extracting one file is checked along with the whole archive, as both must drop the bits.
        QVERIFY(ZLRZip::extractOneFile(archive, "setuid", dir.filePath("one")));
        for (const QString &path : {target + "/setuid", target + "/setgid", dir.filePath("one")}) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            // 06000 covers both bits at once.
            QCOMPARE(int(info.st_mode & 06000), 0);
            // The execute right has to survive, which shows that the mode was trimmed and not
            // simply thrown away.
            QVERIFY(info.st_mode & S_IXUSR);
        }
    }

    // What group or others may write, another user of the machine could replace (a mod, a java
    // binary): every path writes modes as a umask of 022 leaves them, whatever the archive says.
    void modesLoseGroupAndOtherWrite_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("archived");
        QTest::addColumn<int>("written"); // of the file; its folder also keeps the owner's rights
        for (const QString format : {"zip", "pax"}) {
            const QByteArray kind = format == "zip" ? "zip" : "tar";
            // Taking 022 away from 0777 leaves 0755; in the same way 0666 and 0664 both become
            // 0644.
            QTest::addRow("%s world-writable program", kind.constData()) << format << 0777 << 0755;
            QTest::addRow("%s world-writable file", kind.constData()) << format << 0666 << 0644;
            QTest::addRow("%s group-writable file", kind.constData()) << format << 0664 << 0644;
            // The last two rows have nothing to lose: the mode must not be widened to a default
            // either.
            QTest::addRow("%s owner-only file", kind.constData()) << format << 0600 << 0600;
            QTest::addRow("%s read-only file", kind.constData()) << format << 0444 << 0444;
        }
    }

    void modesLoseGroupAndOtherWrite()
    {
        QFETCH(QString, format);
        QFETCH(int, archived);
        QFETCH(int, written);
        QTemporaryDir dir;
        const QString archive = dir.filePath("pack");
        Entry folder = folderEntry("mods/");
        // The owner needs full rights on the folder for a file to be put into it, whatever mode
        // the row gives the file.
        folder.permissions = archived | 0700;
        QVERIFY(makeArchive(archive, {folder, fileEntry("mods/a.jar", "jar", archived)}, format));
        const QString target = dir.filePath("target");
        const auto extracted = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(extracted, qPrintable(extracted.error()));
        const auto one = ZLRZip::extractOneFile(archive, "mods/a.jar", dir.filePath("one.jar"));
        QVERIFY2(one, qPrintable(one.error()));

        // Gives the mode with its special bits, or -1 when the file cannot be looked at; no row
        // expects -1, so a missing file fails the comparison.
        const auto mode = [](const QString &path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(target + "/mods/a.jar"), written);
        QCOMPARE(mode(dir.filePath("one.jar")), written);
        // For the row with 0666 the folder is archived as 0766 and written as 0744, which is the
        // file's 0644 with the owner's 0700 added.
        QCOMPARE(mode(target + "/mods"), written | 0700);
    }

    // An access list would give others the writes the mode no longer gives.
    void accessListsAreNotRestored()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("pack.tar");
        Entry file = fileEntry("mods/a.jar", "jar", 0644);
        // Names a user other than the one running the test. The mask allows writing, so the entry
        // would really grant it if it were restored.
        file.acl =
            QStringLiteral("user::rw-,user:%1:rw-,group::r--,mask::rw-,other::r--").arg(::getuid() + 1);
        QVERIFY(makeArchive(archive, {file}, "pax"));
        const QString target = dir.filePath("target");
        const auto extracted = ZLRZip::extractWholeArchive(archive, target);
        QVERIFY2(extracted, qPrintable(extracted.error()));
        const QByteArray path = QFile::encodeName(target + "/mods/a.jar");
        // With no buffer and size 0 the call only asks how long the attribute is; -1 means that it
        // could not be read.
        QCOMPARE(::getxattr(path.constData(), "system.posix_acl_access", nullptr, 0), ssize_t(-1));
        // Tells a missing list, or a file system without such lists, from other errors: a file
        // that is not there would also give -1.
        QVERIFY2(errno == ENODATA || errno == ENOTSUP, qPrintable(qt_error_string(errno)));
    }

    // A named pipe blocks whoever opens it (the launcher reading "zlr-pack.json" at every
    // launch), device nodes are made when the program runs as root, and a zip entry's data runs
    // to the end of its compressed stream whatever its headers declare: data past that size
    // would be written on until the disk is full, or dropped. Such an entry refuses the archive,
    // naming it and the entry, and nothing the extraction wrote stays.
    void refusesEntriesItDoesNotWrite_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<Entry>("hostile");
        QTest::addColumn<QString>("error"); // %1: the archive
        const QString name = "zlr-pack.json";
        // The %1 stays in the text until the test knows the archive's path.
        const QString refused = "Refusing to extract zlr-pack.json from %1: it is ";
        QTest::newRow("tar named pipe") << "pax" << specialEntry(name, AE_IFIFO) << refused + "a named pipe";
        // Formats the program does not read are refused whole, before any entry.
        const QString noArchive = "Failed to open archive file %1: Unrecognized archive format";
        // The fixtures can write this format although the program does not read it, so the error
        // is about the archive and not about the entry.
        QTest::newRow("7-Zip named pipe") << "7zip" << specialEntry(name, AE_IFIFO) << noArchive;
        QTest::newRow("tar character device")
            << "pax" << specialEntry(name, AE_IFCHR) << refused + "a character device";
        QTest::newRow("tar block device")
            << "pax" << specialEntry(name, AE_IFBLK) << refused + "a block device";
        QTest::newRow("cpio socket") << "newc" << specialEntry(name, AE_IFSOCK) << noArchive;
        // 4 MiB, far more than the 0 or 16 bytes that the rows let the headers declare.
        const QByteArray data(4 << 20, 'x');
        const QString tooLong =
            "Cannot extract zlr-pack.json from %1: its data is longer than the %2 bytes it declares";
        // "%1" is passed for the first place so that it stays as it is for the archive's path,
        // while the second takes the size. A declared size of 0 must count as a limit, not as
        // unknown.
        QTest::newRow("zip entry declared empty")
            << "zip" << misdeclaredEntry(name, data, 0) << tooLong.arg("%1", "0");
        QTest::newRow("zip entry declared smaller")
            << "zip" << misdeclaredEntry(name, data, 16) << tooLong.arg("%1", "16");
    }

    void refusesEntriesItDoesNotWrite()
    {
        QFETCH(QString, format);
        QFETCH(Entry, hostile);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString archive = dir.filePath("pack");
        // The harmless entry goes first and is written before the hostile one is met, so its
        // removal is tested too.
        QVERIFY(makeArchive(archive, {fileEntry("instance.cfg", "x"), hostile}, format));
        error = error.arg(archive);
        const QStringList before = tree(dir.path());

        const auto extracted = ZLRZip::extractWholeArchive(archive, dir.filePath("target"));
        QVERIFY(!extracted);
        QCOMPARE(extracted.error(), error);
        // The entry asked for by name is the hostile one, and the error must be the same word for
        // word.
        const auto one = ZLRZip::extractOneFile(archive, hostile.name, dir.filePath("one"));
        QVERIFY(!one);
        QCOMPARE(one.error(), error);
        // One listing serves both calls: neither the target folder nor the single file may remain.
        QCOMPARE(tree(dir.path()), before);
    }

    // Before anything is written, the sizes the entries declare are held against the free space
    // of the target's disk, with room to spare; a few kilobytes of zip may declare gigabytes.
    void refusesArchivesLargerThanTheFreeSpace_data()
    {
        QTest::addColumn<qint64>("free"); // negative: unknown
        QTest::addColumn<bool>("fits");
        constexpr qint64 mebibyte = 1024 * 1024;
        QTest::newRow("plenty free") << 100 * mebibyte << true;
        // A disk that cannot say how much is free must not block the extraction.
        QTest::newRow("free space unknown") << qint64(-1) << true;
        // The entries declare 8 MiB and one byte. They would fit into 9 MiB, but would leave the
        // disk almost full, so this is refused as well.
        QTest::newRow("no room to spare") << 9 * mebibyte << false;
        QTest::newRow("less free than declared") << 4 * mebibyte << false;
    }

    void refusesArchivesLargerThanTheFreeSpace()
    {
        QFETCH(qint64, free);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString archive = dir.filePath("bomb.zip");
        QVERIFY(makeArchive(
            archive, {fileEntry("a.txt", "a"), fileEntry("world/region.mca", QByteArray(8 << 20, '\0'))}));
        // 8 MiB of zeros pack into less than 64 KiB, so the size of the archive says nothing about
        // the room it needs.
        QVERIFY(QFileInfo(archive).size() < 65536);
        const QString target = dir.filePath("new/target");
        ZLRZip::ArchiveReader reader(archive);
        ZLRZip::ExtractionHooks hooks;
        QStringList asked;
        // Stands in for the disk: it notes which folder it is asked about and answers with the
        // row's value.
        hooks.freeSpace = [&asked, free](const QString &folder) {
            asked.append(folder);
            return free;
        };

        const auto extracted = ZLRZip::extractEntries(reader, QString(), target, hooks);
        // Asked once, and about the nearest folder that exists: neither "new" nor "new/target" is
        // there yet, and a path that does not exist has no disk to ask about.
        QCOMPARE(asked, QStringList(dir.path()));
        if (fits) {
            QVERIFY2(extracted, qPrintable(extracted.error()));
            QCOMPARE(QFileInfo(target + "/world/region.mca").size(), qint64(8 << 20));
            return;
        }
        QVERIFY(!extracted);
        QVERIFY2(extracted.error().startsWith(
                     QString("Cannot extract %1 to %2: its entries need ").arg(archive, target)),
                 qPrintable(extracted.error()));
        // Not even the folder "new" may be there, since the refusal comes before the first write.
        QCOMPARE(tree(dir.path()), QStringList("bomb.zip"));
    }

    void refusesArchivesThatInflateTooFar_data()
    {
        QTest::addColumn<bool>("oneFile"); // extractOneFile, else the whole archive
        QTest::addColumn<QString>("format");
        QTest::newRow("whole zip") << false << "zip";
        QTest::newRow("whole compressed tar") << false << "gnutar";
        QTest::newRow("one entry") << true << "zip";
    }

    // Tens of kilobytes that inflate to tens of megabytes are refused before anything is
    // written, whatever room the disk has, naming the archive.
    void refusesArchivesThatInflateTooFar()
    {
        QFETCH(bool, oneFile);
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString archive = dir.filePath("bomb.zip");
        // 80 MiB of zeros next to one ordinary file. A zip compresses by itself; a tar does not,
        // so it gets a gzip filter to become as small.
        QVERIFY(makeArchive(archive, {fileEntry("config/a.cfg", "a"), fileEntry("config/big.cfg", QByteArray(80 << 20, '\0'))},
                            format, format == "zip" ? QString() : QStringLiteral("gzip")));
        QVERIFY(QFileInfo(archive).size() < 512 * 1024);
        const QString target = dir.filePath("target");
        // Starts out as a success, and both branches put their error into it, so the checks below
        // serve the two kinds of extraction alike.
        Expected<void> extracted;
        if (oneFile) {
            extracted = ZLRZip::extractOneFile(archive, "config/big.cfg", target + "/big.cfg");
        } else {
            ZLRZip::ArchiveReader reader(archive);
            ZLRZip::ExtractionHooks hooks;
            // Reports 1 TiB free, so that a refusal can only come from how far the archive
            // inflates and not from a lack of room.
            hooks.freeSpace = [](const QString &) { return qint64(1) << 40; };
            const auto written = ZLRZip::extractEntries(reader, QString(), target, hooks);
            if (!written)
                extracted = Unexpected(written.error());
        }
        QVERIFY(!extracted);
        QVERIFY2(extracted.error().startsWith(QString("Refusing to extract %1: it inflates to more than").arg(archive)),
                 qPrintable(extracted.error()));
        // The target's folder is missing too, so nothing was made before the refusal.
        QCOMPARE(tree(dir.path()), QStringList("bomb.zip"));
    }

    // A file can be a tar and a zip at once: the library reads the tar, while the zip's central
    // directory at its end lists one small entry. What the tar's entries declare is still held
    // against the free space as the walk reaches them, and nothing written stays.
    void refusesEntriesTheZipDirectoryDoesNotCount()
    {
        QTemporaryDir dir;
        const QString tarPart = dir.filePath("part.tar");
        const QString zipPart = dir.filePath("part.zip");
        QVERIFY(makeArchive(
            tarPart, {fileEntry("a.txt", "a"), fileEntry("world/region.mca", QByteArray(4 << 20, 'x'))},
            "pax"));
        QVERIFY(makeArchive(zipPart, {fileEntry("small.txt", "s")}));
        const QByteArray tar = TestFiles::read(tarPart);
        QByteArray zip = TestFiles::read(zipPart);
        // The parts have done their work once they are in memory; removed, they leave a single
        // name to expect in the last comparison.
        QVERIFY(QFile::remove(tarPart) && QFile::remove(zipPart));
        // The directory's offset in the end record counts from the start of the whole file.
        const qsizetype offsetAt = zip.size() - 22 + 16;
        // With the tar in front, everything in the zip moves back by the tar's length: an offset
        // of 40 behind a tar of 10240 bytes has to become 10280.
        const quint32 offset = qFromLittleEndian<quint32>(zip.constData() + offsetAt) + quint32(tar.size());
        qToLittleEndian(offset, zip.data() + offsetAt);
        const QString archive = dir.filePath("both.tar");
        // The order matters: a tar is recognised at its start, while a zip's end record is looked
        // for at the end of the file.
        QVERIFY(TestFiles::write(archive, tar + zip));
        const QString target = dir.filePath("target");
        ZLRZip::ArchiveReader reader(archive);
        ZLRZip::ExtractionHooks hooks;
        // The reserve kept free and 2 MiB: room for the zip's entry, not for the tar's.
        hooks.freeSpace = [](const QString &) { return qint64(18) << 20; };

        const auto extracted = ZLRZip::extractEntries(reader, QString(), target, hooks);
        // A sum taken from the zip's directory would see one byte and let this pass, so the
        // refusal has to come from the entries met on the way.
        QVERIFY(!extracted);
        QVERIFY2(extracted.error().startsWith(
                     QString("Cannot extract %1 to %2: its entries need ").arg(archive, target)),
                 qPrintable(extracted.error()));
        // a.txt comes before the large entry and may already be written by then; it must be gone
        // again with the target folder.
        QCOMPARE(tree(dir.path()), QStringList("both.tar"));
    }

    void extractOneFileWritesTheTarget()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("natives.jar");
        QVERIFY(makeArchive(archive,
                            {fileEntry("META-INF/MANIFEST.MF", "m"), fileEntry("lib/native.so", "elf")}));
        // The folder "out" does not exist and has to be made for the file. The file's name comes
        // from this path, not from the entry.
        const QString target = dir.filePath("out/native.so");
        const auto extracted = ZLRZip::extractOneFile(archive, "lib/native.so", target);
        QVERIFY2(extracted, qPrintable(extracted.error()));
        QCOMPARE(TestFiles::read(target), QByteArray("elf"));
        // The manifest must not be there, since one entry was asked for.
        QCOMPARE(tree(dir.path()), QStringList({"natives.jar", "out", "out/native.so"}));
    }

    void extractOneFileRefuses_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing entry") << QList<Entry>{fileEntry("other", "x")} << "out"
                                       << "No entry named entry in archive ";
        // Names are compared with their case; "ENTRY" is another file than "entry".
        QTest::newRow("entry name in other case") << QList<Entry>{fileEntry("ENTRY", "x")} << "out"
                                                  << "No entry named entry in archive ";
        // A link is refused here whatever it leads to inside the archive, as the caller wants the
        // contents of one file.
        QTest::newRow("symlink to ../../x") << QList<Entry>{symlinkEntry("entry", "../../x")} << "out"
                                            << "Refusing to extract entry from ";
        QTest::newRow("hard link outside") << QList<Entry>{hardlinkEntry("entry", "/etc/hostname")} << "out"
                                           << "Refusing to extract entry from ";
        QTest::newRow("no target") << QList<Entry>{fileEntry("entry", "x")} << ""
                                   << "Cannot extract entry from ";
        // The folder sub exists, so the system could resolve this path; it is refused for its
        // "..", not for a missing folder.
        QTest::newRow("target through ..") << QList<Entry>{fileEntry("entry", "x")} << "sub/../out"
                                           << "Failed to write header: ";
    }

    void extractOneFileRefuses()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, target);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QString archive = dir.filePath("a.tar");
        QVERIFY(makeArchive(archive, entries, "pax"));
        const QStringList before = tree(dir.path());
        const auto extracted =
            ZLRZip::extractOneFile(archive, "entry", target.isEmpty() ? target : dir.filePath(target));
        QVERIFY(!extracted);
        QVERIFY2(extracted.error().startsWith(error), qPrintable(extracted.error()));
        QCOMPARE(tree(dir.path()), before);
    }

    // An entry whose data cannot be read leaves neither a file nor the folders made for it.
    void extractOneFileRemovesWhatAFailedWriteMade()
    {
        QTemporaryDir dir;
        const QString whole = dir.filePath("whole.tar");
        QVERIFY(makeArchive(whole, {fileEntry("entry", QByteArray(65536, 'x'))}, "pax"));
        const QString archive = dir.filePath("damaged.tar");
        // 4096 of more than 65536 bytes: enough for the entry's header and the start of its data,
        // so the entry is found and the failure comes while it is being read.
        QVERIFY(writeTruncated(whole, archive, 4096));
        const QStringList before = tree(dir.path());
        // Two folders have to be made for this target, and both must be gone after the failure.
        const auto extracted = ZLRZip::extractOneFile(archive, "entry", dir.filePath("new/folders/out"));
        QVERIFY(!extracted);
        QCOMPARE(tree(dir.path()), before);
    }

    void mergeSkipsWrittenAndFilteredNames()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.zip");
        QVERIFY(makeArchive(source, {fileEntry("x.class", "old"), fileEntry("META-INF/MANIFEST.MF", "m"),
                                     fileEntry("y.class", "y")}));
        const QString output = dir.filePath("out.zip");
        // Names already in the output. The merge reads this set to skip duplicates and adds what
        // it writes, so one set can be carried through several merges and the first source of a
        // name wins.
        QSet<QString> written{"x.class"};
        {
            ZLRZip::ArchiveWriter writer(output);
            QVERIFY(writer.open());
            QVERIFY(writer.addFile(QStringLiteral("x.class"), QByteArray("new")));
            // The filter returns true for names to keep. Of the three entries x.class is skipped
            // as already written, the manifest is filtered out, and y.class is copied.
            const auto merged =
                ZLRZip::mergeZipFiles(writer, QFileInfo(source), written,
                                      [](const QString &name) { return !name.contains("META-INF"); });
            QVERIFY2(merged, qPrintable(merged.error()));
            // Closed before the file is read again below, since a zip is complete only once its
            // directory has been written.
            QVERIFY(writer.close());
        }
        // The filtered manifest is not entered as written, so a later merge could still add it.
        QCOMPARE(written, QSet<QString>({"x.class", "y.class"}));
        ZLRZip::ArchiveReader reader(output);
        QVERIFY(reader.collectFiles());
        QCOMPARE(reader.files(), QStringList({"x.class", "y.class"}));
        // "new" shows that the source's x.class did not replace the one added first. A failed read
        // gives empty bytes and so fails the comparison.
        QCOMPARE((*reader.openEntry("x.class"))->readAll().value_or(QByteArray()), QByteArray("new"));
    }

    void mergeNeedsAnOpenWriter()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.zip");
        QVERIFY(makeArchive(source, {fileEntry("a", "a")}));
        ZLRZip::ArchiveWriter writer(dir.filePath("out.zip"));
        QSet<QString> written;
        // open() was not called on the writer, so there is nothing to add to; the merge has to
        // report that rather than lose the entries.
        QVERIFY(!ZLRZip::mergeZipFiles(writer, QFileInfo(source), written));
    }

    void addFolderFilesNeedsTheFolder()
    {
        QTemporaryDir dir;
        ZLRZip::ArchiveWriter writer(dir.filePath("out.zip"));
        QVERIFY(writer.open());
        const auto added = ZLRZip::addFolderFiles(writer, dir.filePath("missing"), {});
        QVERIFY(!added);
        // The error names the folder, so that a mistyped path can be recognised from the message.
        QCOMPARE(added.error(), QString("Directory does not exist: %1").arg(dir.filePath("missing")));
    }

    void collectFileListGoesDepthFirst()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("root");
        QVERIFY(TestFiles::write(root + "/top.txt", "t"));
        QVERIFY(TestFiles::write(root + "/.hidden", "h"));
        QVERIFY(TestFiles::write(root + "/sub/inner.txt", "i"));
        QVERIFY(TestFiles::write(root + "/sub/skip.log", "s"));
        QVERIFY(TestFiles::write(root + "/.hiddendir/seen.txt", "s"));
        QFileInfoList files;
        // This filter returns true for files to leave out, the opposite of the one for
        // mergeZipFiles().
        QVERIFY(ZLRZip::collectFileList(root, QString(), &files,
                                        [](const QFileInfo &file) { return file.suffix() == "log"; }));
        QStringList collected = names(files, root);
        // Unsorted listing: only the depth-first order of a folder before its parent's files holds.
        QCOMPARE(collected.last(), QString("top.txt"));
        collected.sort();
        // By default .hidden is left out, yet a hidden folder is still entered and its file
        // listed.
        QCOMPARE(collected, QStringList({".hiddendir/seen.txt", "sub/inner.txt", "top.txt"}));

        files.clear();
        // Starts in the sub-folder and without a filter, so skip.log is listed this time and
        // top.txt is not.
        QVERIFY(ZLRZip::collectFileList(root, root + "/sub", &files));
        collected = names(files, root);
        collected.sort();
        QCOMPARE(collected, QStringList({"sub/inner.txt", "sub/skip.log"}));
        // A missing root and a missing sub-folder are both errors, not empty lists; a caller could
        // otherwise pack nothing and believe it had succeeded.
        QVERIFY(!ZLRZip::collectFileList(dir.filePath("missing"), QString(), &files));
        QVERIFY(!ZLRZip::collectFileList(root, root + "/missing", &files));
    }

    void collectFileListStopsAtFolderLinkCycle()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("root");
        QVERIFY(TestFiles::write(root + "/a/file.txt", "f"));
        // Both links lead back to a folder that is being walked: this one to the root above it,
        // the next to the very folder it lies in. Followed blindly, they would give
        // a/self/self/... without end.
        QVERIFY(QFile::link(root, root + "/a/back-to-root"));
        QVERIFY(QFile::link(root + "/a", root + "/a/self"));
        QVERIFY(TestFiles::write(dir.filePath("elsewhere/other.txt"), "o"));
        // Leads outside but into no cycle, so it is followed as long as no confining folder is
        // set.
        QVERIFY(QFile::link(dir.filePath("elsewhere"), root + "/linked"));
        QFileInfoList files;
        QVERIFY(ZLRZip::collectFileList(root, QString(), &files));
        QStringList collected = names(files, root);
        collected.sort();
        // file.txt appears once, by its direct path, and not again through either of the two
        // links.
        QCOMPARE(collected, QStringList({"a/file.txt", "linked/other.txt"}));
    }

    // For an export: hidden files as the file tree shows them, and nothing a link leads to
    // outside the confining folder.
    void collectFileListKeepsToItsFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("root");
        QVERIFY(TestFiles::write(root + "/a/file.txt", "f"));
        QVERIFY(TestFiles::write(root + "/a/.hidden", "h"));
        // Leads to a folder within the root and is allowed, so the files of a are listed a second
        // time under "inside".
        QVERIFY(QFile::link(root + "/a", root + "/inside"));
        QVERIFY(TestFiles::write(dir.filePath("elsewhere/other.txt"), "o"));
        QVERIFY(QFile::link(dir.filePath("elsewhere"), root + "/linked"));
        // A link to a single file is held to the same limit as the link to a folder above.
        QVERIFY(QFile::link(dir.filePath("elsewhere/other.txt"), root + "/other-link.txt"));
        ZLRZip::FileListOptions options;
        options.includeHidden = true;
        // Resolved first, because the place a link leads to can be compared only with a path that
        // has no links in it; the temporary folder may itself be reached through one.
        options.confineTo = QFileInfo(root).canonicalFilePath();
        QFileInfoList files;
        QVERIFY(ZLRZip::collectFileList(root, QString(), &files, {}, options));
        QStringList collected = names(files, root);
        collected.sort();
        QCOMPARE(collected, QStringList({"a/.hidden", "a/file.txt", "inside/.hidden", "inside/file.txt"}));
    }

    // A pack of thousands of files must not write a line per file unless someone asks for it.
    void entryLinesNeedALoggingRule_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("logged");
        QTest::newRow("default rules") << QString() << false;
        QTest::newRow("every debug line on") << QStringLiteral("*.debug=true") << true;
        // Turning on this one category is enough; the lines must not depend on the general debug
        // rule.
        QTest::newRow("entry lines on") << QStringLiteral("launcher.archive.entry.debug=true") << true;
    }

    void entryLinesNeedALoggingRule()
    {
        QFETCH(QString, rules);
        QFETCH(bool, logged);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString archive = dir.filePath("a.zip");
        QVERIFY(makeArchive(archive, {fileEntry("kept.txt", "k"), fileEntry("META-INF/MANIFEST.MF", "m")}));
        QVERIFY(TestFiles::write(dir.filePath("folder/skipped.log"), "s"));
        // Set up before the rules are changed, so that they are put back even when a check fails
        // and returns early.
        const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QLoggingCategory::setFilterRules(rules);

        // Starts after the set-up, so that the messages come from the operations under test.
        LogCapture capture;
        QVERIFY(ZLRZip::extractWholeArchive(archive, dir.filePath("target")));
        {
            ZLRZip::ArchiveWriter writer(dir.filePath("out.zip"));
            QVERIFY(writer.open());
            // kept.txt counts as already written, which brings out the line about a contained
            // file; the filter brings out the one about the manifest.
            QSet<QString> written{"kept.txt"};
            QVERIFY(ZLRZip::mergeZipFiles(writer, QFileInfo(archive), written,
                                          [](const QString &name) { return !name.contains("META-INF"); }));
        }
        QFileInfoList files;
        QVERIFY(ZLRZip::collectFileList(dir.filePath("folder"), QString(), &files,
                                        [](const QFileInfo &file) { return file.suffix() == "log"; }));

        // One line from the extraction, two from the merge and one from the folder listing. The
        // quotes are those QDebug puts around a string.
        const QStringList expected{"Extracted file \"kept.txt\"", "Skipping file \"META-INF/MANIFEST.MF\"",
                                   "Skipping already contained file \"kept.txt\"", "Skipping file \"skipped.log\""};
        const QString log = capture.messages().join('\n');
        // Comparing with the row's value tests both directions: each line must be there when
        // logging is on, and none of them when it is off.
        for (const QString &line : expected)
            QVERIFY2(log.contains(line) == logged, qPrintable(line + QStringLiteral(" in:\n") + log));
    }
};

QTEST_GUILESS_MAIN(ArchiveOperationsTest)
#include "ArchiveOperationsTest.moc"
