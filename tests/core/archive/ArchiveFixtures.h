#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

// Archives made at run time with libarchive's writer, including hostile ones, so that no
// binary fixture has to be kept and each case says what it holds.
namespace ArchiveFixtures {

// Names with their contents, as several fixtures list a jar's or a pack's files.
using NamedContents = QList<QPair<QString, QByteArray>>;

// Special: a named pipe, device or socket, of the type in fileType; tar, cpio and 7-Zip hold
// them, zip does not.
enum class Kind { File, Folder, Symlink, Hardlink, Special };

struct Entry {
    QString name;
    QByteArray data;
    Kind kind = Kind::File;
    QString link;
    int permissions = 0644;
    // Of a Special entry: AE_IFIFO, AE_IFCHR, AE_IFBLK or AE_IFSOCK.
    unsigned fileType = 0;
    // Of a File in a zip, when not negative: the size its headers declare, whatever its data.
    qint64 declaredSize = -1;
    // An access list in its short text form ("user::rw-,user:1234:rw-,..."), for tar formats.
    QString acl;
};

inline Entry fileEntry(const QString &name, const QByteArray &data, int permissions = 0644)
{
    return {name, data, Kind::File, QString(), permissions};
}
inline Entry folderEntry(const QString &name)
{
    return {name, {}, Kind::Folder, QString(), 0755};
}
inline Entry symlinkEntry(const QString &name, const QString &target)
{
    return {name, {}, Kind::Symlink, target, 0777};
}
inline Entry hardlinkEntry(const QString &name, const QString &target)
{
    return {name, {}, Kind::Hardlink, target, 0644};
}
inline Entry specialEntry(const QString &name, unsigned fileType)
{
    return {name, {}, Kind::Special, QString(), 0644, fileType};
}
// A file whose zip headers declare another size than its data has.
inline Entry misdeclaredEntry(const QString &name, const QByteArray &data, qint64 declaredSize)
{
    return {name, data, Kind::File, QString(), 0644, 0, declaredSize};
}

// format is a libarchive format name ("zip", "pax", "gnutar"); filter a filter name ("gzip",
// "zstd") or empty. False when the archive could not be written.
bool makeArchive(const QString &path, const QList<Entry> &entries,
                 const QString &format = QStringLiteral("zip"), const QString &filter = QString());

// An empty zip: its end-of-central-directory record alone, 22 bytes.
QByteArray emptyZip();

// The first size bytes of a file, written to target.
bool writeTruncated(const QString &source, const QString &target, qint64 size);

// Entry names of an archive with their contents ("link to " and the target for a symbolic
// link); order, when given, receives the names in archive order. Empty, with a warning, when
// the archive cannot be read.
QMap<QString, QByteArray> readArchive(const QString &path, QStringList *order = nullptr);

} // namespace ArchiveFixtures

// Rows of data-driven tests carry entries, and lists of names with their contents.
Q_DECLARE_METATYPE(ArchiveFixtures::Entry)
Q_DECLARE_METATYPE(ArchiveFixtures::NamedContents)
