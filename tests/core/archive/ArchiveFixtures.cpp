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

struct WriterDeleter {
    void operator()(archive *handle) const { archive_write_free(handle); }
};
struct EntryDeleter {
    void operator()(archive_entry *entry) const { archive_entry_free(entry); }
};

bool writeEntry(archive *writer, const Entry &source)
{
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), source.name.toUtf8().constData());
    archive_entry_set_perm(entry.get(), mode_t(source.permissions));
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
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK)
        return false;
    if (!source.data.isEmpty() &&
        archive_write_data(writer, source.data.constData(), size_t(source.data.size())) != source.data.size())
        return false;
    return true;
}

} // namespace

bool makeArchive(const QString &path, const QList<Entry> &entries, const QString &format,
                 const QString &filter)
{
    // The tar writers cannot store a name the locale cannot show.
    const Utf8LocaleScope utf8;
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    if (archive_write_set_format_by_name(writer.get(), format.toUtf8().constData()) != ARCHIVE_OK)
        return false;
    if (!filter.isEmpty() &&
        archive_write_add_filter_by_name(writer.get(), filter.toUtf8().constData()) != ARCHIVE_OK)
        return false;
    if (archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry &entry : entries) {
        if (!writeEntry(writer.get(), entry))
            return false;
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

QByteArray emptyZip()
{
    QByteArray record("PK\x05\x06", 4);
    record.append(18, '\0');
    return record;
}

bool writeTruncated(const QString &source, const QString &target, qint64 size)
{
    return TestFiles::write(target, TestFiles::read(source).left(size));
}

QMap<QString, QByteArray> readArchive(const QString &path, QStringList *order)
{
    QMap<QString, QByteArray> entries;
    const auto walked =
        ZLRZip::ArchiveReader(path).parse([&](ZLRZip::ArchiveReader::File &file) -> Expected<void> {
            QByteArray data;
            if (archive_entry_filetype(file.entry()) == AE_IFLNK) {
                data = "link to " + QByteArray(archive_entry_symlink_utf8(file.entry()));
            } else {
                const auto read = file.readAll();
                if (!read)
                    return Unexpected(read.error());
                data = *read;
            }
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
