/*
 * Reads archives, single files and files inside pack folders, with a caller-given byte limit on
 * each read. Archives are first opened through their zip central directory, and a general archive
 * reader takes over when the file cannot be opened or that directory cannot be read. The functions
 * that open a path check first that it is a regular file, and failures come back as the error of
 * the Expected.
 */
#include "minecraft/resources/ResourceArchive.h"

#include "core/archive/ArchiveReader.h"
#include "core/archive/ZipCentralDirectory.h"
#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace ResourceArchive {

// Calls visitor for the entries in turn until it returns true, which ends the walk as a success,
// or an error, which is passed on to the caller.
Expected<void> walk(const QString &path, const Visitor &visitor)
{
    // A file dropped into a resource folder may be a named pipe or a device: opening it would
    // wait for a writer or read without end.
    if (const auto regular = FS::checkRegularFile(path); !regular)
        return Unexpected(regular.error());
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (const auto entries = ZipCentralDirectory::read(file)) {
            // Entries found through the directory are read by their own record, so passing over
            // one takes no work.
            const Skip skip = [] { return Expected<void>(); };
            for (const ZipCentralDirectory::Entry &entry : *entries) {
                // Holds references to the open file and the current entry, so a visitor must not
                // keep it beyond its call.
                const Read read = [&file, &entry](qsizetype limit) {
                    return ZipCentralDirectory::readEntry(file, entry, limit);
                };
                const auto stop = visitor(entry.name, read, skip);
                if (!stop)
                    return Unexpected(stop.error());
                if (*stop)
                    break;
            }
            return {};
        }
    }
    // Reached only if the directory gave no entries list, so no entry has been visited yet and
    // none is seen twice.
    ZLRZip::ArchiveReader archive(path);
    return archive.openFirst([&visitor](ZLRZip::ArchiveReader::File &entry) {
        return visitor(
            entry.entryName(), [&entry](qsizetype limit) { return entry.readAll(limit); },
            [&entry] { return entry.skip(); });
    });
}

Expected<QByteArray> readEntry(const QString &path, const QString &name, qsizetype limit)
{
    if (const auto regular = FS::checkRegularFile(path); !regular)
        return Unexpected(regular.error());
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (const auto entries = ZipCentralDirectory::read(file)) {
            for (const ZipCentralDirectory::Entry &entry : *entries) {
                // The match is exact, case included, and the first of several entries with the
                // same name wins.
                if (entry.name == name)
                    return ZipCentralDirectory::readEntry(file, entry, limit);
            }
            // A directory that was read is final: a missing name does not lead to a second search
            // with the general reader.
            return Unexpected(QStringLiteral("File not found"));
        }
    }
    ZLRZip::ArchiveReader archive(path);
    auto entry = archive.openEntry(name);
    if (!entry)
        return Unexpected(entry.error());
    return (*entry)->readAll(limit);
}

Expected<QByteArray> readFile(const QString &path, qsizetype limit)
{
    if (const auto regular = FS::checkRegularFile(path); !regular)
        return Unexpected(regular.error());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(QCoreApplication::translate("ResourceArchive", "Cannot open %1: %2")
                              .arg(path, file.errorString()));
    // One byte past the cap tells a file at the cap from a larger one, whatever its size says.
    QByteArray bytes = file.read(limit + 1);
    // With a limit of 10, a file of 10 bytes passes, while a longer one yields 11 bytes here and
    // is refused rather than cut short.
    if (bytes.size() > limit)
        return Unexpected(QCoreApplication::translate("ResourceArchive", "%1 is larger than %2 bytes")
                              .arg(path, QString::number(limit)));
    return bytes;
}

Expected<QByteArray> readFolderEntry(const QString &folder, const QString &name, qsizetype limit)
{
    const QFileInfo file(FS::joinPaths(folder, name));
    // Answers a missing name or a folder with its own message before readFile() tries the path.
    if (!file.isFile())
        return Unexpected(
            QCoreApplication::translate("ResourceArchive", "%1 is no file").arg(file.filePath()));
    return readFile(file.filePath(), limit);
}

} // namespace ResourceArchive
