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

} // namespace FileSystemSync
