/*
 * Offers two ways to make files durable: syncFileSystemsOf() flushes whole file systems,
 * syncFiles() flushes single files and then their folders. Both stop at the first failure, so
 * paths after it may remain unsynced.
 */
#include "platform/FileSystemSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystemSync {

namespace {

// The path itself, or the nearest folder above it that exists.
QString existingPathFor(const QString &path)
{
    // Climbs one folder at a time: for /a/b/c with only /a present it ends at /a. The root is its
    // own parent, which ends the loop.
    QFileInfo info(path);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

// Reads errno, so it must run straight after the failed call, before close() or anything else can
// change it.
QString systemError(const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool syncFileSystemsOf(const QStringList &paths, QString *error)
{
    QSet<QString> seenPaths;
    // Keyed by device number, because different paths often lie on one file system. A device
    // enters only after its sync succeeded.
    QSet<dev_t> synced;
    for (const QString &given : paths) {
        const QString path = existingPathFor(given);
        if (seenPaths.contains(path))
            continue;
        seenPaths.insert(path);
        // Read-only access is enough for syncing and also works for folders, which cannot be
        // opened for writing.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error = systemError(path);
            return false;
        }
        struct stat info {};
        bool ok = ::fstat(fd, &info) == 0;
        // syncfs writes back everything of that file system and commits its journal, which
        // also makes the renames that put the files in place durable.
        if (ok && !synced.contains(info.st_dev)) {
            ok = ::syncfs(fd) == 0;
            if (ok)
                synced.insert(info.st_dev);
        }
        if (!ok && error)
            *error = systemError(path);
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// ENOENT: nothing is left there to make durable.
bool syncPath(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        if (error)
            *error = systemError(path);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok && error)
        *error = systemError(path);
    ::close(fd);
    return ok;
}

} // namespace

bool syncFiles(const QStringList &files, QString *error)
{
    // A set, so many files in one folder cost a single folder sync. A file that is gone still adds
    // its folder.
    QSet<QString> folders;
    for (const QString &file : files) {
        if (!syncPath(file, error))
            return false;
        folders.insert(QFileInfo(file).absolutePath());
    }
    // Syncing a file does not cover its entry in the folder, so the folders are synced as well,
    // once the contents are on the storage.
    for (const QString &folder : std::as_const(folders)) {
        if (!syncPath(folder, error))
            return false;
    }
    return true;
}

} // namespace FileSystemSync
