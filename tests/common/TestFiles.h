#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for tests, independent of the code under test.
namespace TestFiles {

// Writes the bytes to the path, creating missing folders. False on any failure.
bool write(const QString &path, const QByteArray &content);

// The whole content of the file; empty when it cannot be read.
QByteArray read(const QString &path);

} // namespace TestFiles
