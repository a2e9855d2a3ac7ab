#include "minecraft/instances/commit/CommitDisk.h"

#include "core/files/TSaveFile.h"
#include "platform/FileSystemSync.h"

#include <QFileInfo>

#include <cerrno>
#include <filesystem>

namespace {

std::error_code commitDiskError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

} // namespace

CommitDisk &CommitDisk::current()
{
    static CommitDisk plain;
    CommitDisk *hook = installed();
    return hook ? *hook : plain;
}

std::error_code CommitDisk::rename(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(QFileInfo(from).filesystemFilePath(), QFileInfo(to).filesystemFilePath(), error);
    return error;
}

std::error_code CommitDisk::makeFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(QFileInfo(path).filesystemFilePath(), error);
    return error;
}

std::error_code CommitDisk::write(const QString &path, const QByteArray &bytes)
{
    TSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return commitDiskError();
    // The system's reason is read at once: the next call may change it.
    if (file.write(bytes) != bytes.size())
        return commitDiskError();
    if (!file.commit())
        return commitDiskError();
    return {};
}

std::error_code CommitDisk::remove(const QString &path)
{
    // An entry that goes while the walk is under way (the worker of an aborted download removing
    // its temporary file) stops remove_all with "not found"; gone is what we want, so the walk
    // starts again over what is left.
    const std::filesystem::path target = QFileInfo(path).filesystemFilePath();
    std::error_code error;
    for (int round = 0; round < 16; ++round) {
        std::filesystem::remove_all(target, error);
        if (error != std::errc::no_such_file_or_directory)
            return error;
    }
    return error;
}

std::error_code CommitDisk::sync(const QString &path)
{
    errno = 0;
    if (!FileSystemSync::syncFileSystemsOf({path}))
        return commitDiskError();
    return {};
}
