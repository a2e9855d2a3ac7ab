#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// Tiny Java runtimes for the download tests: their "bin/java" is a script that runs the
// machine's own JDK, so an installed runtime can be shown to work.
namespace RuntimeFixtures {

// The content of "bin/java".
QByteArray javaScript();

// A runtime archive holding "bin/java" (executable) and "lib/release", below topFolder when it
// is not empty. format and filter are libarchive names ("zip"; "pax" with "gzip").
bool makeRuntimeArchive(const QString &path, const QString &topFolder, const QString &format = QStringLiteral("zip"),
                        const QString &filter = QString());

// Lower-case hexadecimal digests.
QString sha1(const QByteArray &bytes);
QString sha256(const QByteArray &bytes);

// One runtime entry of a "net.minecraft.java" version document.
QJsonObject runtimeEntry(const QString &name, const QString &runtimeOS, const QString &downloadType,
                         const QString &url, const QString &hash, int major, const QString &checksumType = QStringLiteral("sha256"));

// A file record of a runtime manifest; a null sha1 leaves the checksum out.
QJsonObject fileRecord(const QUrl &url, const QString &sha1, bool executable = false);

// Runs the executable with "-version" and waits for it; true when it exited with 0 and said
// which version it is.
bool runsJava(const QString &executable);

} // namespace RuntimeFixtures
