#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Lock files that tell whether work left on disk (a staging folder, a replacement of a file
// half done) still has a live owner: the program doing the work holds the lock for as long as
// the work lasts. The lock of a program that is gone (killed, crashed) is found stale because no
// one holds the system's lock on its file any more, never by its age (an install over a slow
// line may well take an hour) nor by the process id it names, which a container gives again.
namespace WorkLock {

// Holds the lock at path: made anew, or taken over from an owner that is gone, also one killed
// before it named itself in the lock. Null when a live program holds it, this one included, or
// when it cannot be made. The lock file goes when the returned lock does.
std::unique_ptr<QLockFile> take(const QString &path);

// Removes the lock file at lockPath when it names no owner and nobody is making it: what a
// program killed between making a lock of Qt's lock class and writing its process id into it
// leaves. That class never finds such a lock stale by its owner, only by its age, if at all.
void removeNameless(const QString &lockPath);

} // namespace WorkLock
