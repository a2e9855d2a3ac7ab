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
    QFileInfo info(path);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

QString systemError(const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool syncFileSystemsOf(const QStringList &paths, QString *error)
{
    QSet<QString> seenPaths;
    QSet<dev_t> synced;
    for (const QString &given : paths) {
        const QString path = existingPathFor(given);
        if (seenPaths.contains(path))
            continue;
        seenPaths.insert(path);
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

} // namespace FileSystemSync
