#include "core/WorkLock.h"

#include "platform/FileLock.h"

#include <QFile>

namespace WorkLock {

std::unique_ptr<QLockFile> take(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale: a long install keeps its lock however old it grows.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    removeNameless(path);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// Qt's lock class holds the system's lock on the file from just after making it until it lets
// go, so a nameless lock that nobody holds that way has no owner left. It is removed as that
// class removes a stale lock: under the ".rmlock" beside it, so that two removers never take
// away a lock made anew in between, and while held, so that nobody takes it meanwhile.
void removeNameless(const QString &lockPath)
{
    const auto named = [&lockPath] {
        qint64 pid = 0;
        QString hostName;
        QString appName;
        return QLockFile(lockPath).getLockInfo(&pid, &hostName, &appName);
    };
    if (named())
        return;
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return;
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly) || !FileLock::tryLockExclusive(file.handle()) || named())
        return;
    QFile::remove(lockPath);
}

} // namespace WorkLock
