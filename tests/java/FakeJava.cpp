/*
 * Builds small shell scripts that act as java, and reads back what they recorded.
 */
#include "tests/java/FakeJava.h"

#include "tests/common/TestFiles.h"

#include <QFile>
#include <QStringList>

namespace FakeJava {

bool write(const QString &path, const QByteArray &body)
{
    return TestFiles::write(path, "#!/bin/sh\n" + body) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray printing(const QByteArray &arch, const QByteArray &version, const QByteArray &vendor, int exitCode)
{
    // The values stand between single quotes in the script, so they must not contain one.
    return "echo 'os.arch=" + arch + "'\necho 'java.version=" + version + "'\necho 'java.vendor=" + vendor +
           "'\nexit " + QByteArray::number(exitCode) + "\n";
}

QByteArray recordingArguments(const QString &file)
{
    return "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + QFile::encodeName(file) + "'\n";
}

QStringList recordedLines(const QString &file)
{
    // Skipping empty parts drops the piece after the last newline; an empty argument leaves no
    // entry either.
    return QString::fromUtf8(TestFiles::read(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace FakeJava
