/*
 * Writes a zip archive through libarchive, from files on disk or from bytes in memory. An open()
 * overload has prepare() create and configure the write object, then ties it to a path or a
 * descriptor. Each addFile() then writes one header followed by that entry's data, and close()
 * finishes the archive and frees the object. All of these share m_archive, which is null before
 * the first open and again after close(). Failures come back as Expected values carrying the
 * library's or Qt's error text.
 */
#include "core/archive/ArchiveWriter.h"

#include "core/archive/ArchiveHandles.h"
#include "platform/Utf8LocaleScope.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace ZLRZip {

namespace {

constexpr qint64 fileChunkSize = 8192;

// Owner, group and other read, write and execute bits in POSIX form.
int posixPermissions(QFileDevice::Permissions permissions)
{
    // Only the owner, group and other flags are mapped; Qt's separate User flags add no bit.
    // ReadOwner, WriteOwner, ReadGroup and ReadOther together give 0400 | 0200 | 0040 | 0004 =
    // 0644.
    constexpr std::pair<QFileDevice::Permission, int> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 0040}, {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
        {QFileDevice::ReadOther, 0004}, {QFileDevice::WriteOther, 0002}, {QFileDevice::ExeOther, 0001},
    };
    int mode = 0;
    for (const auto &[permission, bit] : bits) {
        if (permissions & permission)
            mode |= bit;
    }
    return mode;
}

// Splits the time into whole seconds and nanoseconds, the form libarchive's setters take: 1500 ms
// becomes 1 s and 500 * 1000000 = 500000000 ns. An invalid time, such as a birth time the file
// system does not record, leaves the field unset.
void setTime(archive_entry *entry, void (*setter)(archive_entry *, time_t, long), const QDateTime &time)
{
    if (!time.isValid())
        return;
    const qint64 msecs = time.toMSecsSinceEpoch();
    setter(entry, time_t(msecs / 1000), long(msecs % 1000) * 1000000);
}

// The attributes of the opened file, as the library would take them from the file's own record.
void describeFile(archive_entry *entry, const QFileInfo &info)
{
    archive_entry_set_size(entry, info.size());
    archive_entry_set_perm(entry, mode_t(posixPermissions(info.permissions())));
    setTime(entry, archive_entry_set_mtime, info.lastModified());
    setTime(entry, archive_entry_set_atime, info.lastRead());
    setTime(entry, archive_entry_set_birthtime, info.birthTime());
}

} // namespace

ArchiveWriter::ArchiveWriter(QString fileName)
    : m_filename(std::move(fileName)), m_format(QStringLiteral("zip"))
{
}

// A destructor cannot return the outcome of close(), so a failure is only logged here. Callers
// that must know whether the archive is complete call close() themselves first.
ArchiveWriter::~ArchiveWriter()
{
    const auto closed = close();
    if (!closed)
        qWarning() << "ArchiveWriter automatic close failed:" << closed.error();
}

Expected<void> ArchiveWriter::open()
{
    const Utf8LocaleScope utf8;
    if (m_filename.isEmpty())
        return Unexpected(tr("Cannot open an archive for writing: no file name was given"));
    if (auto prepared = prepare(); !prepared)
        return prepared;
    const QByteArray path = QFile::encodeName(m_filename);
    if (archive_write_open_filename(m_archive, path.constData()) != ARCHIVE_OK)
        return Unexpected(
            tr("Could not open archive %1 for writing: %2").arg(m_filename, errorText(m_archive)));
    return {};
}

// The descriptor must stay open until close() has run, since that call still writes to it.
// ExportToZipTask therefore closes the writer before it commits its file.
Expected<void> ArchiveWriter::open(int descriptor)
{
    const Utf8LocaleScope utf8;
    if (auto prepared = prepare(); !prepared)
        return prepared;
    if (archive_write_open_fd(m_archive, descriptor) != ARCHIVE_OK)
        return Unexpected(
            tr("Could not open archive %1 for writing: %2").arg(m_filename, errorText(m_archive)));
    return {};
}

// Format and options have to be set before the archive is opened, and the format first, because
// the charset option is handed to the chosen format. On failure the object stays in m_archive,
// where close() frees it.
Expected<void> ArchiveWriter::prepare()
{
    if (!m_archive)
        m_archive = archive_write_new();
    if (!m_archive)
        return Unexpected(tr("Failed to allocate writer object for archive %1").arg(m_filename));
    if (archive_write_set_format_by_name(m_archive, m_format.toUtf8().constData()) != ARCHIVE_OK)
        return Unexpected(
            tr("Could not set format for archive %1: %2").arg(m_filename, errorText(m_archive)));
    if (archive_write_set_options(m_archive, "hdrcharset=UTF-8") != ARCHIVE_OK)
        return Unexpected(
            tr("Could not set charset for archive %1: %2").arg(m_filename, errorText(m_archive)));
    return {};
}

// An open writer is asked directly; after close() the object is gone, so the code saved from a
// failed close is returned instead.
int ArchiveWriter::systemError() const
{
    return m_archive ? archive_errno(m_archive) : m_closeError;
}

Expected<void> ArchiveWriter::close()
{
    if (!m_archive)
        return {};
    QStringList problems;
    // Closing writes the zip's central directory, so it can still fail, for instance on a full
    // disk. The error code is saved before the release below destroys the object holding it.
    if (archive_write_close(m_archive) != ARCHIVE_OK) {
        problems.append(QStringLiteral("close: %1").arg(errorText(m_archive)));
        m_closeError = archive_errno(m_archive);
    }
    // The object is gone after a failed release, so its error text cannot be read.
    if (archive_write_free(m_archive) != ARCHIVE_OK)
        problems.append(QStringLiteral("free: %1").arg(tr("the writer could not be released")));
    m_archive = nullptr;
    if (!problems.isEmpty())
        return Unexpected(tr("Could not close writer for archive %1: %2")
                              .arg(m_filename, problems.join(QStringLiteral("; "))));
    return {};
}

// The source is checked and opened before the header is written, so a missing or unreadable file
// fails without starting an entry. A failure after the header leaves the entry incomplete, and the
// caller should then give up the archive.
Expected<void> ArchiveWriter::addFile(const QString &path, const QString &name)
{
    if (auto ready = checkOpen(); !ready)
        return ready;
    const Utf8LocaleScope utf8;
    const QFileInfo info(path);
    if (!info.exists())
        return Unexpected(tr("File does not exist: %1").arg(path));
    EntryHandle entry(archive_entry_new());
    if (!entry)
        return Unexpected(tr("Could not allocate entry object"));
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());

    // Devices, pipes and sockets would block or never end; folders cannot be opened as files.
    if (!info.isFile() && !info.isDir())
        return Unexpected(tr("Unsupported file type: %1").arg(path));
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(tr("Could not create file handle: %1").arg(file.errorString()));
    describeFile(entry.get(), info);

    if (info.isSymLink()) {
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink_utf8(entry.get(), info.symLinkTarget().toUtf8().constData());
        // Replaces the size taken from the file info: a link's entry holds its target path and no
        // data, which is why the function returns right after the header.
        archive_entry_set_size(entry.get(), 0);
    } else {
        archive_entry_set_filetype(entry.get(), AE_IFREG);
    }

    if (archive_write_header(m_archive, entry.get()) != ARCHIVE_OK)
        return Unexpected(tr("Failed to write header: %1").arg(errorText(m_archive)));
    if (info.isSymLink())
        return {};

    return writeFileData(file);
}

// Copies the file from its current position in chunks, so memory use does not grow with its size.
// A file of 20000 bytes is read as 8192, 8192 and 3616 bytes, then 0 ends the loop. An empty file
// ends at the first read, with just its header written.
Expected<void> ArchiveWriter::writeFileData(QFile &file)
{
    char buffer[fileChunkSize];
    for (;;) {
        const qint64 read = file.read(buffer, fileChunkSize);
        if (read < 0)
            return Unexpected(tr("Error reading file: %1").arg(file.errorString()));
        if (read == 0)
            return {};
        if (archive_write_data(m_archive, buffer, size_t(read)) < 0)
            return Unexpected(tr("Error writing data to archive: %1").arg(errorText(m_archive)));
    }
}

// Both addFile() overloads call this before touching the library, which must not be given a null
// object.
Expected<void> ArchiveWriter::checkOpen() const
{
    if (!m_archive)
        return Unexpected(tr("Could not write to archive %1: it is not open").arg(m_filename));
    return {};
}

Expected<void> ArchiveWriter::addFile(const QString &name, const QByteArray &contents)
{
    if (auto ready = checkOpen(); !ready)
        return ready;
    const Utf8LocaleScope utf8;
    EntryHandle entry(archive_entry_new());
    if (!entry)
        return Unexpected(tr("Could not allocate entry object"));
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    // The size goes into the header, so it is set before the header is written.
    archive_entry_set_size(entry.get(), contents.size());
    if (archive_write_header(m_archive, entry.get()) != ARCHIVE_OK)
        return Unexpected(tr("Failed to write header: %1").arg(errorText(m_archive)));
    // Empty contents need no data call; the header alone makes a complete entry of size 0.
    if (!contents.isEmpty() &&
        archive_write_data(m_archive, contents.constData(), size_t(contents.size())) < 0)
        return Unexpected(tr("Error writing data to archive: %1").arg(errorText(m_archive)));
    return {};
}

} // namespace ZLRZip
