/*
 * Writes and reads back the record of what the override files held. write() builds all lines in
 * memory and touches the record only when every entry has been hashed, so a stop or a read error
 * leaves an older record as it was. read() accepts only lines of the exact shape write() gives
 * them, and a record that cannot be used yields an empty result, not an error.
 */
#include "modplatform/modpacks/OverrideDigests.h"

#include "core/files/FileSystem.h"
#include "core/files/TSaveFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace OverrideDigests {

namespace {

const QString recordName = QStringLiteral("overrides.sha256");
const QByteArray separator = QByteArrayLiteral("  ");
// A record larger than this lists no pack's overrides.
constexpr qint64 recordCap = 64 * 1024 * 1024;

QString translated(const char *text)
{
    return QCoreApplication::translate("OverrideDigests", text);
}

} // namespace

Expected<void> write(const QString &packFolder, const QString &gameFolder, const QStringList &entries,
                     const std::atomic_bool &stop)
{
    QByteArray lines;
    for (const QString &entry : entries) {
        if (stop)
            return Unexpected(translated("Stopped"));
        const QString path = FS::joinPaths(gameFolder, entry);
        const QFileInfo info(path);
        // Tested before opening, since opening a link would hash the file it leads to.
        if (info.isSymLink() || !info.isFile())
            continue;
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return Unexpected(
                translated("Cannot read %1, which the pack placed: %2").arg(path, file.errorString()));
        lines += hash.result().toHex() + separator + entry.toUtf8() + '\n';
    }
    const QString target = FS::joinPaths(packFolder, recordName);
    FS::makeParentFolder(target);
    TSaveFile file(target);
    // The commit comes last in the chain: a short write ends it earlier, and the partial record
    // never takes the place of the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit())
        return Unexpected(translated("Cannot write the record of the pack's overrides %1: %2")
                              .arg(target, file.errorString()));
    return {};
}

QHash<QString, QByteArray> read(const QString &packFolder)
{
    const QString path = FS::joinPaths(packFolder, recordName);
    QFile file(path);
    if (!file.exists())
        return {};
    // Both causes end here; the message below tells them apart by whether the file was opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > recordCap) {
        qWarning() << "Cannot read" << path << ":"
                   << (file.isOpen() ? QStringLiteral("too large") : file.errorString());
        return {};
    }
    QHash<QString, QByteArray> digests;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype split = line.indexOf(separator);
        const QByteArray digest = QByteArray::fromHex(line.left(split));
        // 64 hex digits make 32 bytes. fromHex() skips characters that are not hex, so a damaged
        // digest comes out shorter and is dropped. A line without the separator, such as the empty
        // piece after the last line feed, has a split of -1 and goes too.
        if (split != 64 || digest.size() != 32)
            continue;
        digests.insert(QString::fromUtf8(line.mid(split + separator.size())), digest);
    }
    return digests;
}

} // namespace OverrideDigests
