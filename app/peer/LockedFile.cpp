/*
 * Adds an exclusive lock to a file and remembers its mode, so that repeated calls do not reach the
 * system again.
 */
#include "app/peer/LockedFile.h"

#include "platform/FileLock.h"

#include <QDebug>

LockedFile::LockedFile(const QString &path) : QFile(path) {}

LockedFile::~LockedFile()
{
    // Runs before the QFile base is destroyed, while handle() still names the open file.
    if (isOpen())
        unlock();
}

bool LockedFile::open(OpenMode mode)
{
    if (mode & QIODevice::Truncate) {
        qWarning("QtLockedFile::open(): Truncate mode not allowed.");
        return false;
    }
    return QFile::open(mode);
}

bool LockedFile::lock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::lock(): file is not opened");
        return false;
    }
    if (m_lockMode == LockMode::Write)
        return true;
    // The mode changes only after the system grants the lock, so a refusal leaves it at None.
    if (!FileLock::tryLockExclusive(handle()))
        return false;
    m_lockMode = LockMode::Write;
    return true;
}

bool LockedFile::unlock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::unlock(): file is not opened");
        return false;
    }
    if (m_lockMode == LockMode::None)
        return true;
    FileLock::unlock(handle());
    m_lockMode = LockMode::None;
    return true;
}
