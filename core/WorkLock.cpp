#include "core/WorkLock.h"

namespace WorkLock {

std::unique_ptr<QLockFile> take(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale: a long install keeps its lock however old it grows.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace WorkLock
