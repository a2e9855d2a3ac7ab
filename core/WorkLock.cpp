#include "core/WorkLock.h"

#include "platform/FileLock.h"

#include <QFile>

namespace WorkLock {

namespace {

bool named(const QString &lockPath)
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    return QLockFile(lockPath).getLockInfo(&pid, &hostName, &appName);
}

// Qt's lock class holds the system's lock on the file from just after making it until it lets
// go, so a lock file that nobody holds that way has no owner left. It is removed as that class
// removes a stale lock: under the ".rmlock" beside it, so that two removers never take away a
// lock made anew in between, and while held, so that nobody takes it meanwhile. The system's
// lock belongs to the open file, not to the process: a lock this very process holds is found
// held too.
void removeUnheld(const QString &lockPath, bool onlyNameless)
{
    if (onlyNameless && named(lockPath))
        return;
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return;
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly) || !FileLock::tryLockExclusive(file.handle()))
        return;
    if (onlyNameless && named(lockPath))
        return;
    QFile::remove(lockPath);
}

} // namespace

std::unique_ptr<QLockFile> take(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale: a long install keeps its lock however old it grows.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    // Qt's class judges the owner by the process id it names, and in a container or sandbox
    // every start of the program has the same one: the lock of a killed run would name a live
    // process, this one. Whether anyone still holds the file decides instead.
    removeUnheld(path, false);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

void removeNameless(const QString &lockPath)
{
    removeUnheld(lockPath, true);
}

} // namespace WorkLock
