#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file helpers for tests, independent of the code under test.
namespace TestFiles {

// Writes the bytes to the path, creating missing folders. False on any failure.
bool write(const QString &path, const QByteArray &content);

// The whole content of the file; empty when it cannot be read.
QByteArray read(const QString &path);

// Makes a named pipe at the path, creating missing folders: opening it for reading waits for a
// writer. False on any failure.
bool makeNamedPipe(const QString &path);

// Whether a listing names the folders as well, or only what is not a folder.
enum class Folders { Skipped, Listed };

// The files below root (and the folders, when listed), relative to it and sorted. Hidden files,
// links, broken links and special files all count, so that nothing left behind goes unseen.
QStringList filesBelow(const QString &root, Folders folders = Folders::Skipped);

} // namespace TestFiles
