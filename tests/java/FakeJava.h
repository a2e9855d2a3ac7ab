#pragma once

#include <QByteArray>
#include <QString>

// Stand-ins for java executables: small shell scripts that answer the checker as a JVM would,
// or misbehave in one chosen way.
namespace FakeJava {

// Writes "#!/bin/sh", a newline and the body to the path as an executable file, creating
// missing folders. False on any failure.
bool write(const QString &path, const QByteArray &body);

// Script lines printing the three properties the checker reads, then exiting with the code.
QByteArray printing(const QByteArray &arch, const QByteArray &version, const QByteArray &vendor, int exitCode = 0);

// A script line that writes each argument on its own line to the file.
QByteArray recordingArguments(const QString &file);

// The lines a recording script wrote.
QStringList recordedLines(const QString &file);

} // namespace FakeJava
