/*
 * Reads, writes, creates and removes files and folders, and builds paths from parts. Reads and
 * writes hand back an error text that names the path; the folder helpers and the removal answer
 * with a bool. Joining and confining work on the text of a path alone: joinPaths() tidies what it
 * is given, and confinedPath() vets an untrusted relative name before it joins.
 */
#include "core/FileSystem.h"

#include "core/TSaveFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

#include <filesystem>
#include <limits>
#include <system_error>

namespace FS {

namespace {

// Free functions have no class to give a translation context, so the texts are looked up under
// "FS".
QString tr(const char *text)
{
    return QCoreApplication::translate("FS", text);
}

std::filesystem::path toStdPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

const QString invalidNameChars = QStringLiteral("<>:\"|?*\r\n!");

const QList<QStringList> filesystemTypeNames = {
    {QStringLiteral("FAT")},
    {QStringLiteral("NTFS")},
    {QStringLiteral("REFS")},
    {QStringLiteral("EXT")},
    {QStringLiteral("EXT_2_OLD"), QStringLiteral("EXT2_OLD")},
    {QStringLiteral("EXT2/3/4"), QStringLiteral("EXT_2_3_4"), QStringLiteral("EXT2"), QStringLiteral("EXT3"),
     QStringLiteral("EXT4")},
    {QStringLiteral("XFS")},
    {QStringLiteral("BTRFS")},
    {QStringLiteral("NFS")},
    {QStringLiteral("ZFS")},
    {QStringLiteral("APFS")},
    {QStringLiteral("HFS")},
    {QStringLiteral("HFSPLUS")},
    {QStringLiteral("HFSX")},
    {QStringLiteral("FUSEBLK")},
    {QStringLiteral("F2FS")},
    {QStringLiteral("BCACHEFS")},
    {QStringLiteral("UNKNOWN")},
};

const QList<FilesystemType> cloneCapableFileSystems = {
    FilesystemType::BTRFS, FilesystemType::APFS, FilesystemType::ZFS,
    FilesystemType::XFS,   FilesystemType::REFS, FilesystemType::BCACHEFS,
};

const QList<FilesystemType> linklessFileSystems = {FilesystemType::FAT};

// Missing parent folders are made first and stay even when a later step fails.
Expected<void> writeBytes(const QString &path, const QByteArray &data)
{
    const QDir folder = QFileInfo(path).dir();
    if (!folder.mkpath(QStringLiteral(".")))
        return Unexpected(tr("Unable to create folder %1 (%2)").arg(folder.dirName(), folder.absolutePath()));

    // Until commit() the old content of the target stays; an early return drops the new one.
    TSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(tr("Couldn't open %1 for writing: %2").arg(path, file.errorString()));
    // An error (-1) and a short write both differ from the size, so neither gets as far as
    // commit().
    if (file.write(data) != data.size())
        return Unexpected(tr("Error writing data to %1: %2").arg(path, file.errorString()));
    if (!file.commit())
        return Unexpected(tr("Error while committing data to %1: %2").arg(path, file.errorString()));
    return {};
}

Expected<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(tr("Unable to open %1 for reading: %2").arg(path, file.errorString()));

    // One read into a buffer of the file's size. A file larger than a byte array can hold is
    // refused rather than read in part.
    const qint64 size = file.size();
    // Where qsizetype has 32 bits the limit is 1073741823 bytes, so the narrowing cast below
    // cannot overflow.
    if (size > qint64(std::numeric_limits<qsizetype>::max() / 2))
        return Unexpected(tr("Error reading data from %1: %2").arg(path, tr("the file is too large")));
    // The buffer holds garbage until it is filled, so it may only be returned after a read of the
    // full size.
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    const qint64 read = size > 0 ? file.read(data.data(), size) : 0;
    // A file that shrank after its size was taken ends up here too; errorString() may then have no
    // specific cause to tell.
    if (read != size)
        return Unexpected(tr("Error reading data from %1: %2").arg(path, file.errorString()));
    return data;
}

// The last part counts as the file's name and is not made: "a/b/c.txt" makes "a/b".
bool makeParentFolder(const QString &filePath)
{
    return QFileInfo(filePath).dir().mkpath(QStringLiteral("."));
}

bool makeFolder(const QFileInfo &folder)
{
    return makeFolder(folder.filePath());
}

bool makeFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    return QDir().mkpath(path);
}

// An empty part gives back the other one as it is, not cleaned. Otherwise ".." is resolved, so
// "a/b" and "../c" give "a/c": use confinedPath() where the second part must stay below the first.
QString joinPaths(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return QDir::cleanPath(first + QLatin1Char('/') + second);
}

// Judges the text only and does not look at links on disk. Both slashes separate parts on every
// platform: base "/data" with "a/.//b\c" gives "/data/a/b/c".
Expected<QString> confinedPath(const QString &base, const QString &relative)
{
    const auto refuse = [&relative](const char *why) {
        return Unexpected(tr("Refusing the path \"%1\": %2").arg(relative, tr(why)));
    };
    if (relative.contains(QChar(u'\0')))
        return refuse("it contains a NUL character");
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        return refuse("it is absolute");
    // "C:mods" has no leading slash, yet it would not be relative to base on Windows.
    if (relative.size() >= 2 && relative.at(1) == QLatin1Char(':') && relative.at(0).isLetter())
        return refuse("it names a drive");

    QStringList parts;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString &part : relative.split(separators)) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // Refused wherever it stands, so "a/../b" fails although it would end up inside.
        if (part == QLatin1String(".."))
            return refuse("it leaves its folder");
        parts.append(part);
    }
    // Names such as "" or "./" would otherwise yield base itself, and a caller could overwrite or
    // remove the whole folder.
    if (parts.isEmpty())
        return refuse("it names no file");
    return joinPaths(base, parts.join(QLatin1Char('/')));
}

// A path where nothing exists counts as removed. On failure part of a tree may already be gone.
bool removePath(const QString &path)
{
    // remove_all removes a link itself, never what it points to.
    std::error_code error;
    std::filesystem::remove_all(toStdPath(path), error);
    if (error) {
        qWarning() << "Failed to remove files:" << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

} // namespace FS
