/*
 * Builds test archives with libarchive's writer and reads archives back through the program's own
 * ArchiveReader. makeArchive() sets up the writer, hands each Entry to writeEntry() and closes the
 * archive; only then can patchZip() change sizes in the finished file, because a zip's central
 * directory is written on closing. Failures come back as false, without saying which step failed.
 */
#include "tests/core/archive/ArchiveFixtures.h"

#include "core/archive/ArchiveReader.h"
#include "platform/Utf8LocaleScope.h"
#include "tests/common/TestFiles.h"

#include <QDebug>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace ArchiveFixtures {

namespace {

// Frees the writer on every way out of makeArchive(), including the early returns after a failed
// step.
struct WriterDeleter {
    void operator()(archive *handle) const { archive_write_free(handle); }
};
struct EntryDeleter {
    void operator()(archive_entry *entry) const { archive_entry_free(entry); }
};

// Fills in the header completely before writing it, then adds the data; libarchive takes the size
// and type from the header, so they cannot be set afterwards.
bool writeEntry(archive *writer, const Entry &source)
{
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), source.name.toUtf8().constData());
    archive_entry_set_perm(entry.get(), mode_t(source.permissions));
    // A fixed time, so that the entries do not depend on when the tests run.
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    switch (source.kind) {
    case Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), source.data.size());
        break;
    case Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
    case Kind::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink_utf8(entry.get(), source.link.toUtf8().constData());
        break;
    case Kind::Hardlink:
        // libarchive knows a hard link by its link target, not by a file type of its own, so the
        // type stays that of a regular file.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink_utf8(entry.get(), source.link.toUtf8().constData());
        break;
    case Kind::Special:
        archive_entry_set_filetype(entry.get(), source.fileType);
        archive_entry_set_size(entry.get(), 0);
        break;
    }
    if (!source.acl.isEmpty() && archive_entry_acl_from_text(entry.get(), source.acl.toUtf8().constData(),
                                                             ARCHIVE_ENTRY_ACL_TYPE_ACCESS) != ARCHIVE_OK)
        return false;
    // A mere warning counts as failure too: a fixture that lost part of its header would test
    // something else than its row says.
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK)
        return false;
    if (!source.data.isEmpty() &&
        archive_write_data(writer, source.data.constData(), size_t(source.data.size())) != source.data.size())
        return false;
    return true;
}

// Reads a little-endian number of up to four bytes, highest byte first: 50 4b 05 06 gives
// 0x06054b50. The caller makes sure that the bytes are there.
quint32 number(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The reverse of number(): 16 in four bytes is written as 10 00 00 00.
void setNumber(QByteArray &bytes, qsizetype at, int size, quint32 value)
{
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + i] = char(value & 0xff);
}

// Puts the declared sizes libarchive's zip writer cannot write into the central directory and
// the local headers.
bool patchZip(const QString &path, const QList<Entry> &entries)
{
    QByteArray bytes = TestFiles::read(path);
    // The end record sits last: the writer adds no comment.
    const qsizetype end = bytes.size() - 22;
    if (end < 0 || number(bytes, end, 4) != 0x06054b50)
        return false;
    const int count = int(number(bytes, end + 10, 2));
    qsizetype at = number(bytes, end + 16, 4);
    for (int i = 0; i < count; ++i) {
        if (number(bytes, at, 4) != 0x02014b50)
            return false;
        const int nameSize = int(number(bytes, at + 28, 2));
        const QString name = QString::fromUtf8(bytes.mid(at + 46, nameSize));
        for (const Entry &entry : entries) {
            // Entries are matched by name, since the directory says nothing of the list they came
            // from; a negative size leaves the headers as written.
            if (entry.name == name && entry.declaredSize >= 0) {
                setNumber(bytes, at + 24, 4, quint32(entry.declaredSize));
                // The directory record holds the offset of the entry's local header at 42. Both
                // copies of the size must agree, whichever of them a reader uses.
                setNumber(bytes, number(bytes, at + 42, 4) + 22, 4, quint32(entry.declaredSize));
            }
        }
        // A record is 46 fixed bytes, then name, extra field and comment. A 13-byte name with a
        // 9-byte extra field and no comment puts the next record 68 bytes on.
        at += 46 + nameSize + number(bytes, at + 30, 2) + number(bytes, at + 32, 2);
    }
    return TestFiles::write(path, bytes);
}

} // namespace

bool makeArchive(const QString &path, const QList<Entry> &entries, const QString &format,
                 const QString &filter)
{
    // The tar writers cannot store a name the locale cannot show.
    const Utf8LocaleScope utf8;
    // Declared after the locale scope and so destroyed before it: the writer is freed while the
    // UTF-8 locale still holds.
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    if (archive_write_set_format_by_name(writer.get(), format.toUtf8().constData()) != ARCHIVE_OK)
        return false;
    if (!filter.isEmpty() &&
        archive_write_add_filter_by_name(writer.get(), filter.toUtf8().constData()) != ARCHIVE_OK)
        return false;
    if (archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    bool misdeclared = false;
    for (const Entry &entry : entries) {
        if (!writeEntry(writer.get(), entry))
            return false;
        misdeclared = misdeclared || entry.declaredSize >= 0;
    }
    // Closed here rather than by the deleter, which would drop the error of writing the archive's
    // end, and because patchZip() needs the whole file.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return false;
    // Declared sizes can be patched into zips only; asking for one in another format gives false.
    return !misdeclared || (format == QLatin1String("zip") && patchZip(path, entries));
}

QByteArray emptyZip()
{
    // The length is given explicitly; with the 18 zero bytes for counts, offsets and comment
    // length this makes 22.
    QByteArray record("PK\x05\x06", 4);
    record.append(18, '\0');
    return record;
}

bool writeTruncated(const QString &source, const QString &target, qint64 size)
{
    // A size beyond the end of the source copies the whole of it.
    return TestFiles::write(target, TestFiles::read(source).left(size));
}

QMap<QString, QByteArray> readArchive(const QString &path, QStringList *order)
{
    QMap<QString, QByteArray> entries;
    const auto walked =
        ZLRZip::ArchiveReader(path).parse([&](ZLRZip::ArchiveReader::File &file) -> Expected<void> {
            QByteArray data;
            // A symbolic link has no data of its own, so its target stands in for the contents and
            // tests can compare both alike.
            if (archive_entry_filetype(file.entry()) == AE_IFLNK) {
                data = "link to " + QByteArray(archive_entry_symlink_utf8(file.entry()));
            } else {
                const auto read = file.readAll();
                if (!read)
                    return Unexpected(read.error());
                data = *read;
            }
            // When a name occurs twice the map keeps the later contents, while order lists the
            // name both times.
            entries.insert(file.entryName(), data);
            if (order)
                order->append(file.entryName());
            return {};
        });
    if (!walked)
        qWarning() << walked.error();
    return entries;
}

} // namespace ArchiveFixtures
