/*
 * Gives an install a folder of its own, paired with a lock file beside it. create takes the lock
 * before making the folder, and the destructor removes the folder before letting the lock go. A
 * lock that removeAbandoned can take therefore marks a folder whose install has ended.
 */
#include "minecraft/instances/StagingFolder.h"

#include "core/WorkLock.h"
#include "core/files/FileSystem.h"
#include "minecraft/instances/InstanceSettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

const QString lockSuffix = QStringLiteral(".lock");

QString lockOf(const QString &folder)
{
    return folder + lockSuffix;
}

} // namespace

StagingFolder::StagingFolder(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_lock(std::move(lock))
{
}

StagingFolder::~StagingFolder()
{
    FS::removePath(m_path);
    if (FS::entryExists(m_path))
        qWarning() << "Could not remove the staging folder" << m_path << "whole";
    // The lock goes last: a folder standing without it would be taken for one that is not ours.
    m_lock.reset();
    // rmdir removes only an empty folder, so the parent stays while another install has something
    // in it.
    QDir().rmdir(QFileInfo(m_path).absolutePath());
}

std::unique_ptr<StagingFolder> StagingFolder::create(const QString &parent)
{
    if (!QDir().mkpath(parent))
        return nullptr;
    for (int attempt = 0; attempt < 256; ++attempt) {
        const QString candidate = FS::joinPaths(parent, InstanceSettings::newUuid().left(6));
        // The lock's name is checked too, because a lock exists shortly before its folder does.
        if (FS::entryExists(candidate) || FS::entryExists(lockOf(candidate)))
            continue;
        auto lock = WorkLock::take(lockOf(candidate));
        // Another process may have taken the name since the check, so a new one is tried.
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
    const QStringList locks = QDir(parent).entryList({QLatin1Char('*') + lockSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : locks) {
        const QString lockPath = FS::joinPaths(parent, name);
        // Taken only when its owner is gone: an install still running keeps its folder.
        const auto lock = WorkLock::take(lockPath);
        if (!lock)
            continue;
        // "a1b2c3.lock" leads to the folder "a1b2c3".
        const QString folder = lockPath.chopped(lockSuffix.size());
        if (!FS::entryExists(folder))
            continue;
        qInfo() << "Removing the staging folder" << folder << "of an install that was cut short";
        // The lock is held until the end of this round, so the name cannot be reused during the
        // removal.
        if (!FS::removePath(folder))
            qWarning() << "Could not remove the staging folder" << folder << "whole";
    }
    QDir().rmdir(parent);
}
