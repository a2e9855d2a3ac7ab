#pragma once

#include <QString>

// File-system questions whose answer depends on the operating system. The implementation is
// picked by CMake; callers hold no OS conditionals.
namespace FileSystemQueries {

// Whether moving files to the desktop's trash is offered on this system.
bool trashAvailable();

// The number of hard links of a file. On failure returns 0 and, when given, sets *error to the
// system's message.
quint64 hardLinkCount(const QString &path, QString *error = nullptr);

// The short (8.3) form of a path where the system has one; empty where it has none.
QString shortPathName(const QString &path);

} // namespace FileSystemQueries
