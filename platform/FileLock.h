#pragma once

// An advisory lock on an open file that the system drops by itself when the process ends,
// however it ends, so a crashed owner never leaves the lock behind.
namespace FileLock {

// Takes the exclusive lock on the open file descriptor without waiting. False when another
// open file (in this or another process) holds it, or the system refuses.
bool tryLockExclusive(int fileDescriptor);

// Drops the lock taken through this descriptor.
bool unlock(int fileDescriptor);

} // namespace FileLock
