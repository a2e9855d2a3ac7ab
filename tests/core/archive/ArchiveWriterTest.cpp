/*
 * Writes small zip archives into a temporary directory with ArchiveWriter, then walks them with
 * ArchiveReader and compares names, types, contents and link targets with what went in. A
 * successful run goes open, addFile, close, and the readback starts only after the writer has
 * finished. The remaining tests leave that order or give bad input: no entries, no open, a second
 * close, an unusable path, or a source that is no regular file. Each test makes its own directory,
 * so they share no state.
 */
#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveWriter.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive_entry.h>

#include <sys/stat.h>

using ZLRZip::ArchiveReader;
using ZLRZip::ArchiveWriter;

namespace {

struct ReadEntry {
    QString name;
    int type = 0;
    QByteArray data;
    QString link;
};

// Reads an archive into a list in stored order. A failed walk is only logged and the entries read
// so far are returned, so callers compare the list's size before they index into it.
QList<ReadEntry> readBack(const QString &path)
{
    QList<ReadEntry> entries;
    const auto walked = ArchiveReader(path).parse([&entries](ArchiveReader::File &file) -> Expected<void> {
        ReadEntry entry{file.entryName(), int(archive_entry_filetype(file.entry())), {}, {}};
        // libarchive gives null for an entry that is no symlink, and link then stays empty.
        if (const char *link = archive_entry_symlink_utf8(file.entry()))
            entry.link = QString::fromUtf8(link);
        // An error returned from the callback makes the parse result false, which is how a damaged
        // entry reaches the warning below.
        auto data = file.readAll();
        if (!data)
            return Unexpected(data.error());
        entry.data = *data;
        entries.append(entry);
        return {};
    });
    if (!walked)
        qWarning() << walked.error();
    return entries;
}

} // namespace

class ArchiveWriterTest : public QObject {
    Q_OBJECT

private slots:
    void writesFilesFromDiskAndMemory()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.txt");
        // 10 bytes repeated 3000 times give 30000 bytes; a lost or doubled piece would change the
        // size or break the run of digits.
        const QByteArray big = QByteArray("0123456789").repeated(3000);
        QVERIFY(TestFiles::write(source, big));
        QVERIFY(TestFiles::write(dir.filePath("empty"), ""));
        const QString output = dir.filePath("out.zip");

        ArchiveWriter writer(output);
        auto result = writer.open();
        QVERIFY2(result, qPrintable(result.error()));
        // The name has a folder, a space and a non-ASCII letter, so the comparison below also
        // covers the encoding of names. The entry name is independent of the source's name on
        // disk.
        result = writer.addFile(source, QStringLiteral("dir/ä big.txt"));
        QVERIFY2(result, qPrintable(result.error()));
        result = writer.addFile(dir.filePath("empty"), QStringLiteral("empty"));
        QVERIFY2(result, qPrintable(result.error()));
        // In this overload the entry name comes first and the second argument is the content
        // itself, while the overload for files on disk takes the source path first.
        result = writer.addFile(QStringLiteral("generated.json"), QByteArray("{}"));
        QVERIFY2(result, qPrintable(result.error()));
        result = writer.close();
        QVERIFY2(result, qPrintable(result.error()));

        // A zip's central directory is written at its end, so the archive is read only after
        // close() succeeded. The indexes below rely on entries keeping the order in which they
        // were added.
        const auto entries = readBack(output);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].name, QString("dir/ä big.txt"));
        QCOMPARE(entries[0].data, big);
        QCOMPARE(entries[1].name, QString("empty"));
        QCOMPARE(entries[1].data, QByteArray());
        QCOMPARE(entries[2].name, QString("generated.json"));
        QCOMPARE(entries[2].data, QByteArray("{}"));
    }

    void storesLinksAsLinks()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("target.txt"), "target"));
        QVERIFY(QFile::link(dir.filePath("target.txt"), dir.filePath("link.txt")));
        const QString output = dir.filePath("out.zip");
        {
            // Nothing calls close() here. The readback after this block finds the entry only if
            // the writer's destructor completes the archive.
            ArchiveWriter writer(output);
            QVERIFY(writer.open());
            const auto added = writer.addFile(dir.filePath("link.txt"), QStringLiteral("link.txt"));
            QVERIFY2(added, qPrintable(added.error()));
        }
        const auto entries = readBack(output);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].type, int(AE_IFLNK));
        // The absolute target is stored as the link holds it; it is not made relative to the
        // entry.
        QCOMPARE(entries[0].link, dir.filePath("target.txt"));
    }

    // A writer closed without entries leaves what the extraction takes for an empty zip.
    void emptyWriterGivesEmptyZip()
    {
        QTemporaryDir dir;
        const QString output = dir.filePath("out.zip");
        ArchiveWriter writer(output);
        QVERIFY(writer.open());
        QVERIFY(writer.close());
        ZLRZip::ArchiveReader reader(output);
        QVERIFY(reader.collectFiles(false));
        QCOMPARE(reader.files(), QStringList());
        const auto extracted = ZLRZip::extractWholeArchive(output, dir.filePath("target"));
        QVERIFY2(extracted, qPrintable(extracted.error()));
        QCOMPARE(*extracted, QStringList());
        // Asking for an entry the archive lacks still counts as success, so the result alone does
        // not tell whether a file was written. The next check does.
        QVERIFY(ZLRZip::extractOneFile(output, "a", dir.filePath("one")));
        QVERIFY(!QFileInfo::exists(dir.filePath("one")));
    }

    void addFileRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("name");
        // With %1 the text is completed with the path of the source; without it, it is only the
        // start of the message, and what follows is not compared.
        QTest::addColumn<QString>("error");
        QTest::newRow("missing file") << "missing"
                                      << "File does not exist: %1";
        QTest::newRow("folder") << "folder"
                                << "Could not create file handle: ";
        QTest::newRow("pipe") << "pipe"
                              << "Unsupported file type: %1";
    }

    void addFileRefusesWhatIsNoFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // The pipe exists on disk but has no contents to archive, so it gets past the check for
        // missing files and must be refused by its type. mkfifo returns 0 on success.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        const QString path = dir.filePath(name);
        ArchiveWriter writer(dir.filePath("out.zip"));
        QVERIFY(writer.open());
        const auto added = writer.addFile(path, name);
        QVERIFY(!added);
        // arg() is called only when there is a %1 to fill, since QString warns about an argument
        // without a place marker.
        QVERIFY2(added.error().startsWith(error.contains("%1") ? error.arg(path) : error),
                 qPrintable(added.error()));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("error");
        QTest::newRow("no file name") << ""
                                      << "Cannot open an archive for writing: no file name was given";
        QTest::newRow("missing folder") << "missing/out.zip"
                                        << "Could not open archive %1 for writing: ";
    }

    void openFailures()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // filePath("") would name the temporary directory itself, so the row without a file name
        // passes a null string instead.
        const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
        ArchiveWriter writer(path);
        const auto opened = writer.open();
        QVERIFY(!opened);
        QVERIFY2(opened.error().startsWith(error.contains("%1") ? error.arg(path) : error),
                 qPrintable(opened.error()));
        // Closing a writer whose open() failed is no error, so callers may close without looking
        // at how open() ended.
        QVERIFY(writer.close());
    }

    void writingBeforeOpenFailsCleanly()
    {
        QTemporaryDir dir;
        // The source exists, so the refusal below comes from the writer not being open and not
        // from a missing file.
        QVERIFY(TestFiles::write(dir.filePath("a"), "a"));
        ArchiveWriter writer(dir.filePath("out.zip"));
        QVERIFY(!writer.addFile(dir.filePath("a"), QStringLiteral("a")));
        QVERIFY(!writer.addFile(QStringLiteral("b"), QByteArray("b")));
    }

    void closeTwiceSucceeds()
    {
        QTemporaryDir dir;
        ArchiveWriter writer(dir.filePath("out.zip"));
        QVERIFY(writer.open());
        QVERIFY(writer.close());
        // The second close() finds nothing left to finish and must still report success.
        QVERIFY(writer.close());
    }
};

QTEST_GUILESS_MAIN(ArchiveWriterTest)
#include "ArchiveWriterTest.moc"
