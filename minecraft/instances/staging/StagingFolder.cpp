#include "minecraft/instances/staging/StagingFolder.h"

#include "core/WorkLock.h"
#include "core/files/FileSystem.h"
#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/InstanceSettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString lockSuffix = QStringLiteral(".lock");
// Beside a folder whose owner could not remove it whole and gave up its lock: the lock file goes
// with the lock, and a folder without one would be taken for one that is not ours.
const QString abandonedSuffix = QStringLiteral(".abandoned");

QString lockOf(const QString &folder)
{
    return folder + lockSuffix;
}

QString markOf(const QString &folder)
{
    return folder + abandonedSuffix;
}

// Removes the folder of an install that ended, with its mark once it is gone; marks it when some
// of it stays. The caller holds the folder's lock.
void removeEnded(const QString &folder)
{
    CommitDisk &disk = CommitDisk::current();
    if (const auto error = disk.remove(folder)) {
        qWarning() << "Could not remove the staging folder" << folder
                   << "whole:" << QString::fromStdString(error.message());
        if (!FS::entryExists(markOf(folder)) && disk.write(markOf(folder), {}))
            qWarning() << "Could not mark the staging folder" << folder << "for removal at the next start";
        return;
    }
    disk.remove(markOf(folder));
}

} // namespace

StagingFolder::StagingFolder(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_lock(std::move(lock))
{
}

StagingFolder::~StagingFolder()
{
    removeEnded(m_path);
    // The lock goes last: a folder standing without it or its mark would be taken for one that
    // is not ours.
    m_lock.reset();
    QDir().rmdir(QFileInfo(m_path).absolutePath());
}

std::unique_ptr<StagingFolder> StagingFolder::create(const QString &parent)
{
    if (!QDir().mkpath(parent))
        return nullptr;
    for (int attempt = 0; attempt < 256; ++attempt) {
        const QString candidate = FS::joinPaths(parent, InstanceSettings::newUuid().left(6));
        if (FS::entryExists(candidate) || FS::entryExists(lockOf(candidate)) ||
            FS::entryExists(markOf(candidate)))
            continue;
        auto lock = WorkLock::take(lockOf(candidate));
        if (!lock)
            continue;
        if (!QDir().mkdir(candidate))
            return nullptr;
        return std::unique_ptr<StagingFolder>(new StagingFolder(candidate, std::move(lock)));
    }
    return nullptr;
}

void StagingFolder::removeAbandoned(const QString &parent)
{
    QSet<QString> folders;
    const QStringList entries = QDir(parent).entryList(
        {QLatin1Char('*') + lockSuffix, QLatin1Char('*') + abandonedSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : entries)
        folders.insert(FS::joinPaths(
            parent, name.chopped(name.endsWith(lockSuffix) ? lockSuffix.size() : abandonedSuffix.size())));
    for (const QString &folder : std::as_const(folders)) {
        // Taken only when its owner is gone: an install still running keeps its folder.
        const auto lock = WorkLock::take(lockOf(folder));
        if (!lock)
            continue;
        if (FS::entryExists(folder))
            qInfo() << "Removing the staging folder" << folder << "of an install that was cut short";
        removeEnded(folder);
    }
    QDir().rmdir(parent);
}
