#include "core/archive/ArchiveReader.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/files/RegularFile.h"
#include "core/archive/ArchiveHandles.h"
#include "platform/Utf8LocaleScope.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace ZLRZip {

namespace {

constexpr quint64 readBlockSize = 10240;

QString entryPathName(archive_entry *entry)
{
    return entryText(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
}

QString entrySymlink(archive_entry *entry)
{
    return entryText(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
}

QString entryHardlink(archive_entry *entry)
{
    return entryText(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry));
}

// Only what the program reads: zip and jar files, and tar files (Java runtimes) as their
// publishers compress them; an empty file is an archive without entries. Every other format the
// library knows would be a way in for a file that is no archive of ours: an mtree text file, for
// one, describes files of any size.
void enableReadFormats(archive *reader)
{
    archive_read_support_format_empty(reader);
    archive_read_support_format_zip(reader);
    archive_read_support_format_tar(reader);
    archive_read_support_filter_gzip(reader);
    archive_read_support_filter_xz(reader);
    archive_read_support_filter_bzip2(reader);
    archive_read_support_filter_zstd(reader);
}

QString outsideRoot(const QString &entryName, const QString &target, const QDir &root)
{
    return QCoreApplication::translate("ZLRZip::ArchiveReader::File",
                                       "Cannot extract %1: it links to %2, which is outside of %3")
        .arg(entryName, target, root.absolutePath());
}

// Whether a link entry, written under root, points inside root. Entries that are no links
// always pass; plain files are kept inside by the callers' path confinement.
bool linkStaysInside(archive_entry *entry, const QDir &root)
{
    // The name is converted only for links: every entry of an extraction passes here.
    const QString symlink = entrySymlink(entry);
    const QString hardlink = entryHardlink(entry);
    if (symlink.isEmpty() && hardlink.isEmpty())
        return true;
    const QString path = entryPathName(entry);
    if (path.isEmpty())
        return true;

    const QUrl rootUrl = QUrl::fromLocalFile(root.absolutePath());
    const QString entryPath = QDir::cleanPath(root.absoluteFilePath(path));
    if (!rootUrl.isParentOf(QUrl::fromLocalFile(entryPath)))
        return false;

    // The folders on the way to the entry are real, so leading ".." parts of a symbolic link
    // step back through real folders.
    if (!symlink.isEmpty())
        return FS::linkStaysBelowRoot(root.relativeFilePath(entryPath), symlink);

    // A hard link names an archive path, which lies under root.
    QString target = hardlink;
    if (QDir::isRelativePath(target))
        target = root.absolutePath() + QLatin1Char('/') + target;
    return rootUrl.isParentOf(QUrl::fromLocalFile(QDir::cleanPath(target)));
}

// Names entry targetPath, when given, and writes its header. Answers nothing when written; else
// the link that leaves root, or an empty text when the writer failed (its error says why).
std::optional<QString> renameAndWriteHeader(archive_entry *entry, archive *writer, const QString &targetPath,
                                            const std::optional<QDir> &root)
{
    if (!targetPath.isEmpty()) {
        // Paths handed to the disk writer are file-system names, not text to convert.
        archive_entry_copy_pathname(entry, QFile::encodeName(targetPath).constData());
        const QString hardlink = entryHardlink(entry);
        if (root && !hardlink.isEmpty() && QDir::isRelativePath(hardlink)) {
            // A hard link names an archive path: it lands under root, and never leaves it.
            const auto target = FS::confinedPath(root->absolutePath(), hardlink);
            if (!target)
                return hardlink;
            archive_entry_copy_hardlink(entry, QFile::encodeName(*target).constData());
        }
    }
    if (root && !linkStaysInside(entry, *root)) {
        const QString symlink = entrySymlink(entry);
        return symlink.isEmpty() ? entryHardlink(entry) : symlink;
    }
    if (archive_write_header(writer, entry) < 0)
        return QString();
    return std::nullopt;
}

// Writes the header of entry as targetPath, answering as renameAndWriteHeader. A renamed entry
// is renamed in place and given its own names back right after its header: writers keep their
// own copy of a header, and a clone would copy every attribute of every entry once more. Names
// the locale scope cannot give as bytes are left to a clone.
std::optional<QString> writeRenamedHeader(archive_entry *entry, archive *writer, const QString &targetPath,
                                          const std::optional<QDir> &root)
{
    if (targetPath.isEmpty())
        return renameAndWriteHeader(entry, writer, targetPath, root);
    const char *pathname = archive_entry_pathname(entry);
    const char *hardlink = archive_entry_hardlink(entry);
    const bool linked = hardlink || archive_entry_hardlink_utf8(entry);
    if (!pathname || (linked && !hardlink)) {
        const EntryHandle clone(archive_entry_clone(entry));
        return renameAndWriteHeader(clone.get(), writer, targetPath, root);
    }
    const QByteArray ownPathname(pathname);
    const QByteArray ownHardlink(hardlink);
    const auto refused = renameAndWriteHeader(entry, writer, targetPath, root);
    archive_entry_copy_pathname(entry, ownPathname.constData());
    if (linked)
        archive_entry_copy_hardlink(entry, ownHardlink.constData());
    return refused;
}

} // namespace

ArchiveReader::File::File() = default;

ArchiveReader::File::~File()
{
    if (m_archive)
        archive_read_free(m_archive);
}

QString ArchiveReader::File::entryName() const
{
    const Utf8LocaleScope utf8;
    return entryPathName(m_entry);
}

Expected<QByteArray> ArchiveReader::File::readAll()
{
    return readAll(std::numeric_limits<qsizetype>::max());
}

Expected<QByteArray> ArchiveReader::File::readAll(qsizetype maxBytes)
{
    QByteArray data;
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int code = archive_read_data_block(m_archive, &buffer, &size, &offset);
        if (code == ARCHIVE_EOF)
            return data;
        if (code != ARCHIVE_OK)
            return Unexpected(tr("Could not read data block: %1").arg(errorText(m_archive)));
        if (size > size_t(maxBytes - data.size()))
            return Unexpected(tr("The entry %1 holds more than %2 bytes").arg(entryName()).arg(maxBytes));
        data.append(static_cast<const char *>(buffer), qsizetype(size));
    }
}

Expected<void> ArchiveReader::File::skip()
{
    if (archive_read_data_skip(m_archive) < 0)
        return Unexpected(tr("Could not skip entry: %1").arg(errorText(m_archive)));
    return {};
}

Expected<void> ArchiveReader::File::extractTo(archive *writer, const QString &targetPath,
                                              const std::optional<QDir> &root, bool plainStream,
                                              qint64 *undeclaredRoom)
{
    const Utf8LocaleScope utf8;
    if (const auto refused = writeRenamedHeader(m_entry, writer, targetPath, root)) {
        if (refused->isEmpty())
            return Unexpected(tr("Failed to write header: %1").arg(errorText(writer)));
        return Unexpected(outsideRoot(entryName(), *refused, *root));
    }

    // Also an entry declared empty is read: data it still brings is refused, not dropped.
    const auto copied = copyData(writer, plainStream, undeclaredRoom);
    if (!copied)
        return copied;

    const int finished = archive_write_finish_entry(writer);
    if (finished < 0) {
        qCritical() << "Failed to finish writing entry:" << errorText(writer);
        if (finished < ARCHIVE_WARN)
            return Unexpected(tr("Failed to finish writing entry: %1").arg(errorText(writer)));
    }
    return {};
}

// Any code other than success fails, warnings included: a warning here means the entry's data
// is damaged (a bad checksum) or was cut short, and a shortened file is no extracted file.
// The data of a zip entry runs on to the end of its compressed stream, whatever size the headers
// declare; it is refused at the first block past that size, before it fills the disk.
Expected<void> ArchiveReader::File::copyData(archive *writer, bool plainStream, qint64 *undeclaredRoom)
{
    const bool declared = archive_entry_size_is_set(m_entry);
    const qint64 limit = declared ? archive_entry_size(m_entry) : undeclaredRoom ? *undeclaredRoom : -1;
    qint64 end = 0;
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int code = archive_read_data_block(m_archive, &buffer, &size, &offset);
        if (code == ARCHIVE_EOF) {
            if (!declared && undeclaredRoom)
                *undeclaredRoom -= end;
            return {};
        }
        if (code != ARCHIVE_OK) {
            qCritical() << "Failed reading data block:" << errorText(m_archive);
            return Unexpected(tr("Failed reading data block: %1").arg(errorText(m_archive)));
        }
        if (limit >= 0) {
            if (offset < 0 || offset > limit || qint64(size) > limit - offset) {
                const QString reason =
                    declared ? tr("its data is longer than the %1 bytes it declares").arg(limit)
                             : tr("it declares no size, and its data is larger than the room left for it");
                return Unexpected(
                    tr("Cannot extract %1 from %2: %3").arg(entryName(), m_archivePath, reason));
            }
            end = std::max(end, qint64(offset) + qint64(size));
        }
        const la_ssize_t written = plainStream ? archive_write_data(writer, buffer, size)
                                               : archive_write_data_block(writer, buffer, size, offset);
        if (written < 0) {
            qCritical() << "Failed writing data block:" << errorText(writer);
            return Unexpected(tr("Failed writing data block: %1").arg(errorText(writer)));
        }
    }
}

void ArchiveReader::Contents::add(archive_entry *entry)
{
    add(archive_entry_size_is_set(entry) ? std::max<qint64>(archive_entry_size(entry), 0) : -1);
}

void ArchiveReader::Contents::add(qint64 size)
{
    ++entries;
    if (size < 0)
        return;
    // Sizes from a hostile header may add up past what the sum can hold; it stays at its top.
    declaredBytes = size > std::numeric_limits<qint64>::max() - declaredBytes
                        ? std::numeric_limits<qint64>::max()
                        : declaredBytes + size;
}

ArchiveReader::ArchiveReader(QString archivePath)
    : m_archivePath(std::move(archivePath)), m_blockSize(readBlockSize)
{
}

Expected<void> ArchiveReader::collectFiles(bool onlyFiles)
{
    return parse([this, onlyFiles](File &file) -> Expected<void> {
        if (!onlyFiles || archive_entry_filetype(file.entry()) == AE_IFREG)
            m_fileNames.append(file.entryName());
        return file.skip();
    });
}

bool ArchiveReader::exists(const QString &path) const
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return true;
    // Backslashes separate folders in names typed on Windows, whatever system reads them.
    QString cleaned = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (cleaned.startsWith(QLatin1Char('/')))
        cleaned.remove(0, 1);
    if (cleaned == QLatin1String("."))
        return true;
    if (cleaned == QLatin1String(".."))
        return false;
    if (m_fileNames.contains(cleaned, Qt::CaseInsensitive))
        return true;
    const QString folder = cleaned + QLatin1Char('/');
    for (const QString &name : m_fileNames) {
        if (name.startsWith(folder, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Expected<void> ArchiveReader::parse(const EntryCallback &callback)
{
    return openFirst([&callback](File &file) -> Expected<bool> {
        const auto visited = callback(file);
        if (!visited)
            return Unexpected(visited.error());
        return false;
    });
}

Expected<void> ArchiveReader::openFirst(const StoppingCallback &callback)
{
    const Utf8LocaleScope utf8;
    auto opened = open();
    if (!opened)
        return Unexpected(opened.error());
    File &file = **opened;
    Contents contents;
    for (;;) {
        const int code = archive_read_next_header(file.m_archive, &file.m_entry);
        if (code == ARCHIVE_EOF) {
            m_contents = contents;
            return {};
        }
        // A warning leaves a readable entry (a name the locale cannot show, an unknown
        // extension); anything worse means the archive cannot be read on.
        if (code == ARCHIVE_WARN)
            qWarning() << "Reading" << m_archivePath << ":" << errorText(file.m_archive);
        else if (code != ARCHIVE_OK)
            return Unexpected(readFailure(file));
        contents.add(file.m_entry);
        const auto visited = callback(file);
        if (!visited)
            return Unexpected(visited.error());
        if (*visited)
            return {};
    }
}

Expected<std::unique_ptr<ArchiveReader::File>> ArchiveReader::openEntry(const QString &name)
{
    const Utf8LocaleScope utf8;
    auto opened = open();
    if (!opened)
        return Unexpected(opened.error());
    File &file = **opened;
    for (;;) {
        const int code = archive_read_next_header(file.m_archive, &file.m_entry);
        if (code == ARCHIVE_EOF)
            return Unexpected(tr("No entry named %1 in archive %2").arg(name, m_archivePath));
        if (code != ARCHIVE_OK && code != ARCHIVE_WARN)
            return Unexpected(readFailure(file));
        if (file.entryName() == name)
            return std::move(*opened);
        const auto skipped = file.skip();
        if (!skipped)
            return Unexpected(skipped.error());
    }
}

// Any walk that reaches the end leaves the contents behind, so a caller that walked the archive
// already (to count or list its entries) does not pay for reading a compressed one again.
Expected<ArchiveReader::Contents> ArchiveReader::contents()
{
    if (!m_contents) {
        const auto walked = parse([](File &file) { return file.skip(); });
        if (!walked)
            return Unexpected(walked.error());
    }
    return *m_contents;
}

Expected<std::unique_ptr<ArchiveReader::File>> ArchiveReader::open() const
{
    // Archives come from packs, downloads and resource folders: a named pipe or a device there
    // would hold the reader forever.
    if (const auto regular = FS::checkRegularFile(m_archivePath); !regular)
        return Unexpected(regular.error());
    auto file = std::make_unique<File>();
    file->m_archivePath = m_archivePath;
    file->m_archive = archive_read_new();
    if (!file->m_archive)
        return Unexpected(tr("Failed to open archive file %1: %2").arg(m_archivePath, tr("out of memory")));
    enableReadFormats(file->m_archive);
    const QByteArray path = QFile::encodeName(m_archivePath);
    if (archive_read_open_filename(file->m_archive, path.constData(), size_t(m_blockSize)) != ARCHIVE_OK)
        return Unexpected(
            tr("Failed to open archive file %1: %2").arg(m_archivePath, errorText(file->m_archive)));
    return file;
}

QString ArchiveReader::readFailure(File &file) const
{
    return tr("Failed to read archive file %1: %2").arg(m_archivePath, errorText(file.m_archive));
}

} // namespace ZLRZip
