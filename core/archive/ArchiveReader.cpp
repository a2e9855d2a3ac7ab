#include "core/archive/ArchiveReader.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/archive/ArchiveHandles.h"
#include "platform/Utf8LocaleScope.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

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
    const QString path = entryPathName(entry);
    const QString symlink = entrySymlink(entry);
    const QString hardlink = entryHardlink(entry);
    if (path.isEmpty() || (symlink.isEmpty() && hardlink.isEmpty()))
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
                                              const std::optional<QDir> &root, bool plainStream)
{
    const Utf8LocaleScope utf8;
    EntryHandle clone;
    archive_entry *entry = m_entry;
    if (!targetPath.isEmpty()) {
        clone.reset(archive_entry_clone(m_entry));
        // Paths handed to the disk writer are file-system names, not text to convert.
        archive_entry_copy_pathname(clone.get(), QFile::encodeName(targetPath).constData());
        const QString hardlink = entryHardlink(clone.get());
        if (root && !hardlink.isEmpty() && QDir::isRelativePath(hardlink)) {
            // A hard link names an archive path: it lands under root, and never leaves it.
            const auto target = FS::confinedPath(root->absolutePath(), hardlink);
            if (!target)
                return Unexpected(outsideRoot(entryName(), hardlink, *root));
            archive_entry_copy_hardlink(clone.get(), QFile::encodeName(*target).constData());
        }
        entry = clone.get();
    }
    if (root && !linkStaysInside(entry, *root)) {
        const QString symlink = entrySymlink(entry);
        return Unexpected(outsideRoot(entryName(), symlink.isEmpty() ? entryHardlink(entry) : symlink, *root));
    }

    if (archive_write_header(writer, entry) < 0)
        return Unexpected(tr("Failed to write header: %1").arg(errorText(writer)));

    // Some formats learn an entry's size only from its data; copy unless it is known empty.
    if (!archive_entry_size_is_set(m_entry) || archive_entry_size(m_entry) > 0) {
        const auto copied = copyData(writer, plainStream);
        if (!copied)
            return copied;
    }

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
Expected<void> ArchiveReader::File::copyData(archive *writer, bool plainStream)
{
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int code = archive_read_data_block(m_archive, &buffer, &size, &offset);
        if (code == ARCHIVE_EOF)
            return {};
        if (code != ARCHIVE_OK) {
            qCritical() << "Failed reading data block:" << errorText(m_archive);
            return Unexpected(tr("Failed reading data block: %1").arg(errorText(m_archive)));
        }
        const la_ssize_t written = plainStream ? archive_write_data(writer, buffer, size)
                                               : archive_write_data_block(writer, buffer, size, offset);
        if (written < 0) {
            qCritical() << "Failed writing data block:" << errorText(writer);
            return Unexpected(tr("Failed writing data block: %1").arg(errorText(writer)));
        }
    }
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
    for (;;) {
        const int code = archive_read_next_header(file.m_archive, &file.m_entry);
        if (code == ARCHIVE_EOF)
            return {};
        // A warning leaves a readable entry (a name the locale cannot show, an unknown
        // extension); anything worse means the archive cannot be read on.
        if (code == ARCHIVE_WARN)
            qWarning() << "Reading" << m_archivePath << ":" << errorText(file.m_archive);
        else if (code != ARCHIVE_OK)
            return Unexpected(readFailure(file));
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

Expected<std::unique_ptr<ArchiveReader::File>> ArchiveReader::open() const
{
    auto file = std::make_unique<File>();
    file->m_archive = archive_read_new();
    if (!file->m_archive)
        return Unexpected(tr("Failed to open archive file %1: %2").arg(m_archivePath, tr("out of memory")));
    archive_read_support_format_all(file->m_archive);
    archive_read_support_filter_all(file->m_archive);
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
