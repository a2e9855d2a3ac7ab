/*
 * Checks ZLRZip::ArchiveReader against archives that the tests build in temporary folders, mostly
 * with the fixture helpers. The tests walk archives and compare collected names, lookups and early
 * stops, then feed the reader files it must refuse, empty ones and damaged ones, and finally pass
 * single entries to libarchive writers through extractTo(). Results come back as Expected values,
 * so a test checks for success before it reads the value or the error text. Where a slot has a
 * partner ending in _data, Qt Test runs it once for each row the partner adds, and QFETCH fetches
 * the columns by name.
 */
#include "core/archive/ArchiveReader.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <archive.h>
#include <archive_entry.h>

using namespace ArchiveFixtures;
using ZLRZip::ArchiveReader;

namespace {

// The same seed gives the same bytes on every run, so archive sizes and the place where a cut or a
// flipped byte lands do not vary through this data.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    // The buffer starts with undefined content, which is fine only because the loop below writes
    // each byte before it is returned.
    QByteArray data(size, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(generator.bounded(256));
    return data;
}

// Entries of data that does not compress, so that cutting the archive in half leaves whole
// entries before the cut.
QList<Entry> manyEntries()
{
    QList<Entry> entries;
    // Forty entries of 8192 bytes make 327680 bytes of data, so half of the archive still holds
    // many whole entries. The index doubles as the seed, which gives each entry different content.
    for (int i = 0; i < 40; ++i)
        entries.append(fileEntry(QStringLiteral("file%1.bin").arg(i), noise(8192, quint32(i))));
    return entries;
}

} // namespace

// Slots share no state: each test makes its own QTemporaryDir, so they can be run alone or in
// another order. The folder is deleted when the slot returns, also when a failed check returns
// early.
class ArchiveReaderTest : public QObject {
    Q_OBJECT

private slots:
    void collectFilesListsFilesOrAll_data()
    {
        QTest::addColumn<bool>("onlyFiles");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("only regular files") << true << QStringList{"a/b.txt", "c.txt"};
        // Names are expected in archive order and as stored, so the folder keeps its trailing
        // slash. With only files wanted, both the folder and the symlink drop out of the four
        // entries.
        QTest::newRow("all entries") << false << QStringList{"a/", "a/b.txt", "link", "c.txt"};
    }

    void collectFilesListsFilesOrAll()
    {
        QFETCH(bool, onlyFiles);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tar");
        QVERIFY(makeArchive(path,
                            {folderEntry("a/"), fileEntry("a/b.txt", "b"), symlinkEntry("link", "c.txt"),
                             fileEntry("c.txt", "c")},
                            "pax"));
        ArchiveReader reader(path);
        auto collected = reader.collectFiles(onlyFiles);
        QVERIFY2(collected, qPrintable(collected.error()));
        QCOMPARE(reader.files(), names);

        // A second call starts again at the first entry and appends to files() instead of
        // replacing it, so two names become four. Code that reuses a reader has to expect the
        // duplicates.
        collected = reader.collectFiles(onlyFiles);
        QVERIFY2(collected, qPrintable(collected.error()));
        QCOMPARE(reader.files(), names + names);
    }

    // Lookups normalise the path first: a leading slash, backslashes, dot segments and letter case
    // make no difference, and the root in its various spellings exists. The archive stores only
    // config/options.txt, so the folder is known just from that file's name.
    void existsLooksAtCollectedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("root") << "/" << true;
        QTest::newRow("dot") << "." << true;
        // This leads above the archive root, so unlike the single dot it must not count as the
        // root.
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("file") << "config/options.txt" << true;
        QTest::newRow("file with leading slash") << "/config/options.txt" << true;
        QTest::newRow("folder in other case") << "Config/" << true;
        QTest::newRow("backslashes") << "config\\options.txt" << true;
        QTest::newRow("dot segments") << "config/./../config/options.txt" << true;
        // The name config/options.txt starts with these letters, but a folder match has to end at
        // a slash. A plain prefix comparison would wrongly find it.
        QTest::newRow("folder prefix that is no folder") << "conf" << false;
        QTest::newRow("missing") << "mods" << false;
    }

    void existsLooksAtCollectedNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString archivePath = dir.filePath("a.zip");
        QVERIFY(makeArchive(archivePath, {fileEntry("config/options.txt", "x")}));
        ArchiveReader reader(archivePath);
        // exists() answers from the names gathered here, so the collecting has to come first.
        const auto collected = reader.collectFiles();
        QVERIFY2(collected, qPrintable(collected.error()));
        QCOMPARE(reader.exists(path), exists);
    }

    // Unlike exists(), openEntry() compares names with their case. The wanted entry is the second
    // one, so the search also has to step over an entry that does not match.
    void openEntryFindsExactNameOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.zip");
        QVERIFY(makeArchive(path, {fileEntry("first.txt", "1"), fileEntry("Second.txt", "second")}));
        ArchiveReader reader(path);

        auto found = reader.openEntry("Second.txt");
        QVERIFY2(found, qPrintable(found.error()));
        QCOMPARE((*found)->entryName(), QString("Second.txt"));
        const auto data = (*found)->readAll();
        QVERIFY2(data, qPrintable(data.error()));
        QCOMPARE(*data, QByteArray("second"));

        // The same reader is asked again after a successful search, and differs only in the case
        // of the first letter. The error names both the entry and the archive.
        const auto missing = reader.openEntry("second.txt");
        QVERIFY(!missing);
        QCOMPARE(missing.error(), QString("No entry named second.txt in archive %1").arg(path));
    }

    // The callback's value decides whether the walk goes on: false moves to the next entry, true
    // ends it. Here a gives false and b gives true, so c is not visited, and stopping early still
    // counts as success.
    void openFirstStopsWhenAsked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.zip");
        QVERIFY(makeArchive(path, {fileEntry("a", "1"), fileEntry("b", "2"), fileEntry("c", "3")}));
        QStringList visited;
        const auto walked =
            ArchiveReader(path).openFirst([&visited](ArchiveReader::File &file) -> Expected<bool> {
                visited.append(file.entryName());
                return file.entryName() == "b";
            });
        QVERIFY2(walked, qPrintable(walked.error()));
        QCOMPARE(visited, QStringList({"a", "b"}));
    }

    // An error returned by the callback ends the walk at once and comes out of parse() unchanged,
    // with no text added. With two entries in the archive, one visit proves that the second was
    // not reached.
    void callbackFailureEndsTheWalk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.zip");
        QVERIFY(makeArchive(path, {fileEntry("a", "1"), fileEntry("b", "2")}));
        int visits = 0;
        const auto walked = ArchiveReader(path).parse([&visits](ArchiveReader::File &) -> Expected<void> {
            ++visits;
            return Unexpected("stop here");
        });
        QVERIFY(!walked);
        QCOMPARE(walked.error(), QString("stop here"));
        QCOMPARE(visits, 1);
    }

    void unreadableFilesFailToOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("plain text") << QByteArray("this is no archive at all, just some text\n");
        // Empty content tells the test below not to create the file at all. A file that exists
        // with zero bytes is a different case and is accepted, as emptyArchivesHaveNoEntries
        // shows.
        QTest::newRow("missing file") << QByteArray();
    }

    void unreadableFilesFailToOpen()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("archive.zip");
        if (!content.isEmpty())
            QVERIFY(TestFiles::write(path, content));
        const auto walked = ArchiveReader(path).collectFiles();
        QVERIFY(!walked);
        // Only the start of the message is fixed, up to the path; the reason after the colon
        // differs between the two rows.
        QVERIFY2(walked.error().startsWith("Failed to open archive file " + path + ": "),
                 qPrintable(walked.error()));
    }

    // Zip and jar files, and tar files compressed as Java runtimes are; any other format is no
    // archive of ours, whatever the library could make of it.
    void readsOnlyTheFormatsItUses_data()
    {
        QTest::addColumn<QString>("format"); // empty: the text below is the file
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("read");
        QTest::newRow("zip") << "zip" << "" << true;
        QTest::newRow("tar") << "ustar" << "" << true;
        QTest::newRow("pax tar with gzip") << "pax" << "gzip" << true;
        QTest::newRow("tar with xz") << "gnutar" << "xz" << true;
        QTest::newRow("tar with bzip2") << "pax" << "bzip2" << true;
        QTest::newRow("tar with zstd") << "pax" << "zstd" << true;
        QTest::newRow("7-Zip") << "7zip" << "" << false;
        QTest::newRow("cpio") << "newc" << "" << false;
        QTest::newRow("ar") << "ar" << "" << false;
        // The text written for this row is a short mtree listing that declares a file of
        // 21474836480 bytes, which is 20 GiB. It has to be refused as a format, whatever size it
        // claims.
        QTest::newRow("mtree text") << "" << "" << false;
    }

    void readsOnlyTheFormatsItUses()
    {
        QFETCH(QString, format);
        QFETCH(QString, filter);
        QFETCH(bool, read);
        QTemporaryDir dir;
        // Every row uses the same .zip name, so the extension cannot be what decides: the tar rows
        // must be read and the 7-Zip row refused under it.
        const QString path = dir.filePath("pack.zip");
        if (format.isEmpty())
            QVERIFY(TestFiles::write(path, "#mtree\n./huge type=file size=21474836480\n"));
        else
            QVERIFY(makeArchive(path, {fileEntry("a.txt", "a")}, format, filter));
        ArchiveReader reader(path);
        const auto collected = reader.collectFiles();
        QCOMPARE(bool(collected), read);
        if (read) {
            QCOMPARE(reader.files(), QStringList{"a.txt"});
            return;
        }
        // A format outside the list fails like an unreadable file, when the archive is opened and
        // not at some later entry.
        QVERIFY2(collected.error().startsWith("Failed to open archive file " + path + ": "),
                 qPrintable(collected.error()));
    }

    // A named pipe would hold the reader until something writes into it.
    void namedPipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("pack.zip");
        QVERIFY(TestFiles::makeNamedPipe(path));
        // No writer is ever attached to the pipe, so a reader that opened it in the blocking way
        // would hang the test here instead of failing it.
        const auto collected = ArchiveReader(path).collectFiles();
        QVERIFY(!collected);
        QVERIFY2(collected.error().contains(path), qPrintable(collected.error()));
    }

    void emptyArchivesHaveNoEntries_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An empty zip consists of just the end of central directory record, which is 22 bytes
        // long when it has no comment.
        QTest::newRow("22-byte empty zip") << emptyZip();
        QTest::newRow("zero-byte file") << QByteArray();
    }

    void emptyArchivesHaveNoEntries()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.zip");
        QVERIFY(TestFiles::write(path, content));
        ArchiveReader reader(path);
        // Passing false asks for entries of all kinds, so an empty list means there are none, not
        // that some were filtered out.
        const auto collected = reader.collectFiles(false);
        QVERIFY2(collected, qPrintable(collected.error()));
        QVERIFY(reader.files().isEmpty());
    }

    // A walk succeeds only when it reaches the end of the archive; the entries before the
    // damage are still visited.
    void truncatedArchiveFailsTheWalk_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("filter");
        // A zip keeps its central directory at the end, so the cut removes it and the names must
        // come from the headers in front of each entry's data.
        QTest::newRow("truncated zip") << "zip"
                                       << "";
        QTest::newRow("truncated tar") << "pax"
                                       << "";
        QTest::newRow("truncated tar.gz") << "pax"
                                          << "gzip";
    }

    void truncatedArchiveFailsTheWalk()
    {
        QFETCH(QString, format);
        QFETCH(QString, filter);
        QTemporaryDir dir;
        const QString whole = dir.filePath("whole");
        const QString cut = dir.filePath("cut");
        QVERIFY(makeArchive(whole, manyEntries(), format, filter));
        // The content does not compress, so half of the bytes also means roughly half of the
        // entries, even in the gzip row.
        QVERIFY(writeTruncated(whole, cut, QFileInfo(whole).size() / 2));

        ArchiveReader reader(cut);
        const auto collected = reader.collectFiles();
        QVERIFY2(!collected, "a truncated archive must not be read as whole");
        // Names gathered before the error stay in files(). A caller must therefore look at the
        // result of collectFiles() and not take a filled list as a sign of success.
        QVERIFY2(!reader.files().isEmpty(), "the entries before the cut are visited");
        QVERIFY(reader.files().size() < 40);
        QVERIFY(!collected.error().isEmpty());
    }

    void damagedEntryDataFailsToRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.zip");
        QVERIFY(makeArchive(path, {fileEntry("a.bin", noise(4096, 1))}));
        // Flip a byte in the middle of the stored data: its checksum no longer matches.
        QByteArray bytes = TestFiles::read(path);
        // With 4096 bytes that do not compress, the data is far larger than the zip headers around
        // it, so the middle of the file falls inside the data. The XOR with a non-zero value is
        // sure to change the byte.
        const qsizetype at = bytes.size() / 2;
        bytes[at] = char(bytes[at] ^ 0x55);
        QVERIFY(TestFiles::write(path, bytes));

        // The temporary reader is gone after this statement, while the entry is read further down,
        // so the opened entry must itself hold what it needs. Opening still succeeds because the
        // headers are intact; the damage shows only in readAll().
        auto found = ArchiveReader(path).openEntry("a.bin");
        QVERIFY2(found, qPrintable(found.error()));
        const auto data = (*found)->readAll();
        QVERIFY(!data);
        QVERIFY2(data.error().startsWith("Could not read data block: "), qPrintable(data.error()));
    }

    // A symlink target is resolved from the folder that holds the link, here root/a. So ../x
    // becomes root/x and stays inside, while ../../x becomes x next to root and is refused.
    void extractToChecksLinksAgainstRoot_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("inside");
        QTest::newRow("symlink to ../../x") << "../../x" << false;
        QTest::newRow("symlink to ../x") << "../x" << true;
        QTest::newRow("symlink to an absolute path") << "/etc/passwd" << false;
        QTest::newRow("symlink to a sibling") << "b" << true;
    }

    void extractToChecksLinksAgainstRoot()
    {
        QFETCH(QString, target);
        QFETCH(bool, inside);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tar");
        QVERIFY(makeArchive(path, {symlinkEntry("a/link", target)}, "pax"));
        const QDir root(dir.filePath("root"));
        // Creates root as well as the folder a that the link is placed in.
        QVERIFY(root.mkpath("a"));

        auto found = ArchiveReader(path).openEntry("a/link");
        QVERIFY2(found, qPrintable(found.error()));
        // The writer is a plain C handle, so the deleter makes sure it is freed on every way out,
        // including a failed check.
        std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(),
                                                                       &archive_write_free);
        const auto written = (*found)->extractTo(writer.get(), root.filePath("a/link"), root);
        QCOMPARE(bool(written), inside);
        if (!inside)
            QCOMPARE(written.error(), QString("Cannot extract a/link: it links to %1, which is outside of %2")
                                          .arg(target, root.absolutePath()));
        // isSymLink() looks at the link itself, so the allowed links count although their targets
        // do not exist. For the refused targets this shows that nothing was left on disk.
        QCOMPARE(QFileInfo(root.filePath("a/link")).isSymLink(), inside);
    }

    // A hard link entry names its target as a path within the archive. Extracting d must turn b/c
    // into root/b/c, or the writer would look for it relative to the working directory of the
    // process.
    void extractToRewritesHardLinksUnderRoot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tar");
        QVERIFY(makeArchive(path, {fileEntry("b/c", "shared"), hardlinkEntry("d", "b/c")}, "pax"));
        const QDir root(dir.filePath("root"));
        QVERIFY(root.mkpath("b"));
        // Only d is extracted from the archive, so the file it links to has to be put in place by
        // hand.
        QVERIFY(TestFiles::write(root.filePath("b/c"), "shared"));

        auto found = ArchiveReader(path).openEntry("d");
        QVERIFY2(found, qPrintable(found.error()));
        std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(),
                                                                       &archive_write_free);
        const auto written = (*found)->extractTo(writer.get(), root.filePath("d"), root);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(TestFiles::read(root.filePath("d")), QByteArray("shared"));
        QCOMPARE(QFileInfo(root.filePath("d")).size(), 6);
    }

    // The target file really exists outside of root, so the refusal cannot be put down to a
    // missing file.
    void extractToRefusesHardLinksOutOfRoot_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("hard link to ../outside") << "../outside";
        QTest::newRow("hard link to an absolute path") << "";
    }

    void extractToRefusesHardLinksOutOfRoot()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside");
        QVERIFY(TestFiles::write(outside, "secret"));
        // The absolute path depends on the temporary folder and is not known when the rows are
        // made, so an empty target stands for it until here.
        if (target.isEmpty())
            target = outside;
        const QString path = dir.filePath("a.tar");
        QVERIFY(makeArchive(path, {hardlinkEntry("d", target)}, "pax"));
        const QDir root(dir.filePath("root"));
        QVERIFY(root.mkpath("."));

        auto found = ArchiveReader(path).openEntry("d");
        QVERIFY2(found, qPrintable(found.error()));
        std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(),
                                                                       &archive_write_free);
        const auto written = (*found)->extractTo(writer.get(), root.filePath("d"), root);
        QVERIFY(!written);
        QCOMPARE(written.error(),
                 QString("Cannot extract d: it links to %1, which is outside of %2").arg(target, root.absolutePath()));
        QVERIFY(!QFileInfo::exists(root.filePath("d")));
    }

    // With no target path the entry keeps its name: this copies entries into another archive.
    void extractToCopiesIntoAnotherArchive()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.zip");
        QVERIFY(makeArchive(source, {fileEntry("kept.txt", "data"), fileEntry("empty.txt", "")}));
        const QString copy = dir.filePath("copy.zip");
        std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                       &archive_write_free);
        QCOMPARE(archive_write_set_format_zip(writer.get()), ARCHIVE_OK);
        QCOMPARE(archive_write_open_filename(writer.get(), QFile::encodeName(copy).constData()), ARCHIVE_OK);
        const auto walked = ArchiveReader(source).parse([&writer](ArchiveReader::File &file) {
            // The callback returns the result of extractTo(), so a failed copy also ends the walk
            // and shows up in walked.
            return file.extractTo(writer.get(), QString(), std::nullopt, true);
        });
        QVERIFY2(walked, qPrintable(walked.error()));
        // Closing writes the central directory of the zip. It has to happen before the copy is
        // opened below, and its result is checked because writing can still fail here.
        QCOMPARE(archive_write_close(writer.get()), ARCHIVE_OK);

        ArchiveReader copied(copy);
        auto kept = copied.openEntry("kept.txt");
        QVERIFY2(kept, qPrintable(kept.error()));
        QCOMPARE((*kept)->readAll().value_or(QByteArray()), QByteArray("data"));
        auto empty = copied.openEntry("empty.txt");
        QVERIFY2(empty, qPrintable(empty.error()));
        // The fallback differs from the expected value, here x against empty and above empty
        // against data, so a failed read cannot pass as a match.
        QCOMPARE((*empty)->readAll().value_or(QByteArray("x")), QByteArray());
    }
};

// Creates a QCoreApplication without any GUI. The generated moc code is included afterwards
// because the Q_OBJECT class is defined in this source file and has no header.
QTEST_GUILESS_MAIN(ArchiveReaderTest)
#include "ArchiveReaderTest.moc"
