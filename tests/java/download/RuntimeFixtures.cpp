/*
 * Builds the small runtimes and JSON records used by the download tests, and starts an installed
 * program to see that it works. The script from javaScript() links the two: it is packed into
 * archives or served as a single file, and runsJava() executes it once a task has put it in place.
 */
#include "tests/java/download/RuntimeFixtures.h"

#include "tests/core/archive/ArchiveFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

namespace RuntimeFixtures {

QByteArray javaScript()
{
    // JAVA_PROGRAM is a string literal supplied by the build. The single quotes keep a path with
    // spaces together, and exec replaces the shell, so the exit code seen by runsJava() is the
    // JDK's own.
    return "#!/bin/sh\nexec '" + QFile::encodeName(QStringLiteral(JAVA_PROGRAM)) + "' \"$@\"\n";
}

bool makeRuntimeArchive(const QString &path, const QString &topFolder, const QString &format, const QString &filter)
{
    // Carries its own slash, so the names below work in both cases: "jdk" gives "jdk/bin/java" and
    // an empty name gives "bin/java".
    const QString top = topFolder.isEmpty() ? QString() : topFolder + QLatin1Char('/');
    QList<ArchiveFixtures::Entry> entries;
    if (!top.isEmpty())
        entries.append(ArchiveFixtures::folderEntry(top));
    entries.append(ArchiveFixtures::folderEntry(top + QStringLiteral("bin/")));
    entries.append(ArchiveFixtures::fileEntry(top + QStringLiteral("bin/java"), javaScript(), 0755));
    entries.append(ArchiveFixtures::fileEntry(top + QStringLiteral("lib/release"), "JAVA_VERSION=\"17\"\n"));
    return ArchiveFixtures::makeArchive(path, entries, format, filter);
}

QString sha1(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QJsonObject runtimeEntry(const QString &name, const QString &runtimeOS, const QString &downloadType,
                         const QString &url, const QString &hash, int major, const QString &checksumType)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("vendor"), QStringLiteral("Test Vendor")},
            {QStringLiteral("url"), url},
            {QStringLiteral("releaseTime"), QStringLiteral("2024-01-16T00:00:00+00:00")},
            {QStringLiteral("downloadType"), downloadType},
            {QStringLiteral("packageType"), QStringLiteral("jre")},
            {QStringLiteral("runtimeOS"), runtimeOS},
            {QStringLiteral("checksum"), QJsonObject{{QStringLiteral("type"), checksumType},
                                                     {QStringLiteral("hash"), hash}}},
            {QStringLiteral("version"), QJsonObject{{QStringLiteral("major"), major}}}};
}

QJsonObject fileRecord(const QUrl &url, const QString &sha1, bool executable)
{
    QJsonObject raw{{QStringLiteral("url"), url.toString()}};
    // Only a null string omits the member; an empty one that is not null is written as "".
    if (!sha1.isNull())
        raw.insert(QStringLiteral("sha1"), sha1);
    return {{QStringLiteral("type"), QStringLiteral("file")},
            {QStringLiteral("executable"), executable},
            {QStringLiteral("downloads"), QJsonObject{{QStringLiteral("raw"), raw}}}};
}

bool runsJava(const QString &executable)
{
    QProcess process;
    // Java prints its version to standard error, which readAll() would miss if the channels were
    // separate.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Connected before start(), so that a program that ends quickly is not missed.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(executable, {QStringLiteral("-version")});
    // Waits up to 20 seconds. A program that can't be started gives false too, because finished()
    // is then not emitted.
    if (!finished.wait(20000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           process.readAll().contains("version");
}

} // namespace RuntimeFixtures
