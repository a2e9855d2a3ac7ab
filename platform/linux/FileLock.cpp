#include "platform/FileLock.h"

#include <cerrno>

#include <sys/file.h>

namespace FileLock {

// flock() locks belong to the open file description, not to the process: two opens of one file
// in the same process exclude each other as two processes do, and the kernel frees the lock
// when the last descriptor closes, also on a crash.
bool tryLockExclusive(int fileDescriptor)
{
    int result = 0;
    do {
        result = ::flock(fileDescriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool unlock(int fileDescriptor)
{
    int result = 0;
    do {
        result = ::flock(fileDescriptor, LOCK_UN);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace FileLock
