#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

// Plain file-system helpers. None throws; the fallible ones that callers show to users return
// Expected, the others a bool or an empty string and log their reason.
namespace FS {

// Characters that are invalid in file and folder names.
extern const QString invalidNameChars;

enum class FilesystemType : quint8 {
    FAT = 0,
    NTFS = 1,
    REFS = 2,
    EXT = 3,
    EXT_2_OLD = 4,
    EXT_2_3_4 = 5,
    XFS = 6,
    BTRFS = 7,
    NFS = 8,
    ZFS = 9,
    APFS = 10,
    HFS = 11,
    HFSPLUS = 12,
    HFSX = 13,
    FUSEBLK = 14,
    F2FS = 15,
    BCACHEFS = 16,
    UNKNOWN = 17,
};

// Names of each type in code order, upper case; the first is the display name, all are used
// for detection.
extern const QList<QStringList> filesystemTypeNames;
// Types on which copy-on-write cloning is offered.
extern const QList<FilesystemType> cloneCapableFileSystems;
// Types on which links are not offered.
extern const QList<FilesystemType> linklessFileSystems;

struct FilesystemInfo {
    FilesystemType fsType = FilesystemType::UNKNOWN;
    QString fsTypeName;
    qint32 blockSize = 0;
    qint64 bytesAvailable = 0;
    qint64 bytesFree = 0;
    qint64 bytesTotal = 0;
    QString name;
    QString rootPath;
};

Expected<void> writeBytes(const QString &path, const QByteArray &data);
Expected<QByteArray> readBytes(const QString &path);

bool makeParentFolder(const QString &filePath);
bool makeFolder(const QFileInfo &folder);
bool makeFolder(const QString &path);

QString joinPaths(const QString &first, const QString &second);
// Whether path is folder or lies below it, judged by whole path components ("/x/inst2" is not
// below "/x/inst"). Both are compared as given: pass clean (canonical) paths.
bool isAtOrBelow(const QString &path, const QString &folder);
// path itself when nothing is there (no file, folder or link, also no dangling one), otherwise
// the first free one of path.1, path.2, ...: where a file is set aside without replacing another.
QString unusedPath(const QString &path);

// Places a relative path taken from outside input (archive entries, pack and index fields,
// metadata ids, cache keys) under base. Refuses empty paths, absolute paths, drive letters and
// ".." parts; both "/" and "\" separate parts. Every path built from downloaded or user-supplied
// text goes through here.
Expected<QString> confinedPath(const QString &base, const QString &relative);

bool removePath(const QString &path);
bool clearFolder(const QString &path);
bool trashPath(const QString &path, QString *pathInTrash = nullptr);

QString relativeToCurrent(const QString &path);
// A name without "/" is searched on the program search path; the result is an absolute path to
// an executable file, or empty.
QString locateExecutable(const QString &program);

QString replaceInvalidChars(const QString &text, QChar replacement, const QString &extraInvalid = {});
QString cleanFileName(const QString &text, QChar replacement);
QString cleanPathText(const QString &text, QChar replacement);
// The most bytes a file or folder name may take on the file systems we write to.
constexpr qsizetype maxNameBytes = 255;
// The longest start of name that takes at most maxBytes in UTF-8, never splitting a character.
QString fitNameBytes(const QString &name, qsizetype maxBytes);
// A name for a new folder from a text the user gave (invalid characters replaced, shortened to
// fit a name) that none of the folders holds yet: the text itself, else with "(1)", "(2)"...
QString folderNameFromText(const QString &text, const QStringList &folders);
bool pathHasBang(const QDir &folder);
// Copies source into target, overwriting files present in both. Links in the source are not
// copied, and nothing is written through a link that leads out of the target.
bool mergeFolderInto(const QString &target, const QString &source);

QString fileSystemTypeName(FilesystemType type);
// The type whose name is contained in the reported type text; the table is searched in code
// order, so "ext4" gives EXT and "exFAT" gives FAT.
FilesystemType detectFilesystemType(const QString &typeName);
QString nearestExistingFolder(const QString &path);
FilesystemInfo describeStorage(const QString &path);
quint64 countHardLinks(const QString &path);
QString shortPathName(const QString &path);
QString localEncodingSafePath(const QString &path);
QString resolveDisabledDuplicate(const QString &path);

} // namespace FS
