#pragma once

#include <QString>
#include <QStringList>

// Making files durable in one step: the writes of a whole download batch reach the storage with
// one sync of each file system they are on, in place of one sync per file.
namespace FileSystemSync {

// Syncs every file system that holds one of the paths (files or folders; a missing one counts by
// its nearest existing folder), each once. On failure returns false and, when given, sets *error
// to the path and the system's message.
bool syncFileSystemsOf(const QStringList &paths, QString *error = nullptr);

// Syncs each of the files and the folders that hold them, so the files and the names they were
// put in place under are durable. It waits for those files only, where a sync of their file
// system waits for whatever any program left to be written there. A file that is gone is
// skipped. Errors as above.
bool syncFiles(const QStringList &files, QString *error = nullptr);

} // namespace FileSystemSync
