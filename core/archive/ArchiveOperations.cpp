#include "core/archive/ArchiveOperations.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/archive/ArchiveHandles.h"
#include "core/archive/ArchiveLogging.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveWriter.h"
#include "core/archive/LinkFreePaths.h"
#include "core/archive/ZipCentralDirectory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <limits>
#include <optional>

namespace ZLRZip {

namespace {

// An empty zip file is its end-of-central-directory record alone.
constexpr qint64 emptyZipSize = 22;
constexpr qsizetype recordCountsAt = 8;

// Permissions, times and file flags are restored; ".." segments are refused by the library on
// top of our own confinement. Access lists are not: one could let others write what the
// restored mode keeps them from writing.
constexpr int diskWriterFlags =
    ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_FFLAGS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
// The library's own refusal of links in the path looks at every part of it for every entry.
// A walk keeps its entries off links itself (LinkFreePaths), looking at each folder once.
constexpr int singleEntryFlags = diskWriterFlags | ARCHIVE_EXTRACT_SECURE_SYMLINKS;

// Modes are restored as a umask of 022 leaves them: a file or folder that group or others may
// write lets another user of the machine plant a mod or a java binary in it. Set-user-id and
// set-group-id bits from a downloaded archive would let its programs run with other rights.
// Neither is ever restored.
constexpr mode_t droppedModeBits = 06000 | 0022;

// Room the disk needs beyond the declared data: the part-filled last block of every file and
// the entry's own record.
constexpr qint64 bytesPerEntry = 4096;
// Left free by an extraction, so that a nearly full disk still takes the settings and log lines
// written after it.
constexpr qint64 reserveBytes = 16 * 1024 * 1024;
// What an archive from outside may inflate to: a few megabytes that expand to gigabytes fill
// the disk and hold the install for minutes. Packs, worlds and runtimes are stored or
// compressed a few times over; a hundredfold is left only to small archives.
constexpr qint64 maxInflatedBytes = 16LL * 1024 * 1024 * 1024;
constexpr qint64 maxInflationRatio = 100;
constexpr qint64 anyRatioBelow = 64 * 1024 * 1024;

QString archiveOperationsTr(const char *text)
{
    return QCoreApplication::translate("ZLRZip", text);
}

Expected<WriteHandle> makeDiskWriter(int flags)
{
    WriteHandle writer(archive_write_disk_new());
    if (!writer)
        return Unexpected(archiveOperationsTr("Could not create the disk writer"));
    archive_write_disk_set_options(writer.get(), flags);
    archive_write_disk_set_standard_lookup(writer.get());
    return writer;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

qint64 storageFree(const QString &folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

// The room of an extraction as the check before writing shared it out: the free space of its
// disk, when known, and what the archive may inflate to.
struct Room {
    qint64 free = 0;
    // What the check counted for the entries' declared sizes and their records, not yet taken
    // by the entries the walk reached.
    qint64 counted = 0;
    // What is left beyond that, for the data of entries that declare no size.
    qint64 spare = 0;
    // The spare room is what the archive may still inflate to, not what the disk has free.
    bool inflationBound = false;
    qint64 allowedBytes = 0;
};

QString noRoomReason(const QString &archivePath, const QString &target, qint64 needed, qint64 free)
{
    return archiveOperationsTr("Cannot extract %1 to %2: its entries need %3, and only %4 are free there")
        .arg(archivePath, target, QLocale().formattedDataSize(needed), QLocale().formattedDataSize(free));
}

// What the archive of that size may inflate to.
qint64 inflationAllowance(qint64 archiveSize)
{
    const qint64 byRatio = archiveSize > maxInflatedBytes / maxInflationRatio ? maxInflatedBytes
                                                                               : archiveSize * maxInflationRatio;
    return std::min(maxInflatedBytes, std::max(anyRatioBelow, byRatio));
}

QString inflationReason(const QString &archivePath, qint64 inflated, qint64 allowed)
{
    return archiveOperationsTr("Refusing to extract %1: it inflates to more than %2, above the %3 allowed for an "
                               "archive of %4")
        .arg(archivePath, QLocale().formattedDataSize(inflated), QLocale().formattedDataSize(allowed),
             QLocale().formattedDataSize(QFileInfo(archivePath).size()));
}

// What the entries declare, for the check before writing. A walk over the headers reads most
// of a zip again, seeking from one local header to the next; a plain zip lists them all in its
// central directory. The directory need not match what the library reads (a file may be a tar
// and a zip at once): the walk holds each entry against what was counted here (takeDeclared).
Expected<ArchiveReader::Contents> declaredContents(ArchiveReader &reader)
{
    if (!reader.hasContents()) {
        QFile file(reader.archivePath());
        if (file.open(QIODevice::ReadOnly)) {
            if (const auto entries = ZipCentralDirectory::read(file)) {
                ArchiveReader::Contents contents;
                for (const ZipCentralDirectory::Entry &entry : *entries)
                    contents.add(qint64(entry.size));
                return contents;
            }
        }
    }
    return reader.contents();
}

// Refuses, before anything is written, an archive whose entries declare more than the disk of
// the target has free or than the archive may inflate to. Answers the room the entries may take.
Expected<Room> checkRoom(const ArchiveReader::Contents &contents, const QString &archivePath,
                         const QString &target, const ExtractionHooks &hooks)
{
    const qint64 allowed = inflationAllowance(QFileInfo(archivePath).size());
    if (contents.declaredBytes > allowed)
        return Unexpected(inflationReason(archivePath, contents.declaredBytes, allowed));
    const qint64 counted = saturatingAdd(contents.declaredBytes, qint64(contents.entries) * bytesPerEntry);
    const qint64 inflationSpare = allowed - contents.declaredBytes;
    const QString folder = FS::nearestExistingFolder(target);
    const qint64 free = hooks.freeSpace ? hooks.freeSpace(folder) : storageFree(folder);
    if (free < 0)
        return Room{std::numeric_limits<qint64>::max(), counted, inflationSpare, true, allowed};
    const qint64 needed = saturatingAdd(counted, reserveBytes);
    if (needed > free)
        return Unexpected(noRoomReason(archivePath, target, needed, free));
    const qint64 diskSpare = free - needed;
    return Room{free, counted, std::min(diskSpare, inflationSpare), inflationSpare < diskSpare, allowed};
}

// A named pipe blocks whoever opens it (the launcher reading a pack file it expects, at every
// launch), and device nodes are made when the program runs as root: only regular files,
// folders and links are written. A type the library does not know it writes as a regular file.
Expected<void> checkKind(archive_entry *entry, const QString &entryName, const QString &archivePath)
{
    QString kind;
    switch (archive_entry_filetype(entry)) {
    case AE_IFIFO:
        kind = archiveOperationsTr("a named pipe");
        break;
    case AE_IFCHR:
        kind = archiveOperationsTr("a character device");
        break;
    case AE_IFBLK:
        kind = archiveOperationsTr("a block device");
        break;
    case AE_IFSOCK:
        kind = archiveOperationsTr("a socket");
        break;
    default:
        return {};
    }
    return Unexpected(archiveOperationsTr("Refusing to extract %1 from %2: it is %3").arg(entryName, archivePath, kind));
}

// Whether the file is an empty zip: exactly its end-of-central-directory record, the signature
// and two disk numbers followed by no entries, a central directory of no bytes at offset 0 and
// no comment. Any other 22-byte file is opened as what it is.
bool isEmptyZip(const QString &path)
{
    QFile file(path);
    if (file.size() != emptyZipSize || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = file.read(emptyZipSize);
    return record.startsWith("PK\x05\x06") &&
           record.mid(recordCountsAt) == QByteArray(emptyZipSize - recordCountsAt, '\0');
}

// The form under which a made path is recorded: a file whose entry name ended in a separator is
// written without it.
QString madePath(const QString &path)
{
    return QDir::cleanPath(path);
}

// Writes the current entry to targetPath. A file that the failed write left behind, where
// nothing stood before, is added to leftovers so that it goes with the rest. Data of an entry
// that declares no size takes its bytes off room, when given.
Expected<void> writeToDisk(ArchiveReader::File &file, archive *writer, const QString &targetPath,
                           const std::optional<QDir> &root, bool existed, QStringList &leftovers,
                           qint64 *room)
{
    archive_entry_set_perm(file.entry(), archive_entry_perm(file.entry()) & ~droppedModeBits);
    const auto written = file.extractTo(writer, targetPath, root, false, room);
    if (!written && !existed && FS::entryExists(madePath(targetPath)))
        leftovers.append(madePath(targetPath));
    return written;
}

// Removes what an extraction made, newest first. Folders go only when empty: what another
// program put there meanwhile stays. A path may be listed twice (a folder, then a file in its
// place); it goes at its first turn.
void removeMade(const QStringList &made)
{
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        const QFileInfo info(*it);
        if (info.isDir() && !info.isSymLink()) {
            QDir().rmdir(*it);
            continue;
        }
        if (!QFile::remove(*it) && FS::entryExists(*it)) {
            qWarning() << "Could not remove" << *it << "after a failed extraction";
            return;
        }
    }
}

// The folders that making folder would create, outermost first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!FS::entryExists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

// The target folder with links resolved: the disk writer refuses to write through a link
// anywhere in the path.
QString resolvedFolder(const QString &folder)
{
    FS::makeFolder(folder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// The library refuses links anywhere in a path, those of the caller's folders included, so the
// folder of a single target file is resolved first. A path that climbs with ".." is left for
// the library to refuse: it may have been built from an entry name.
QString resolvedFile(const QString &path)
{
    if (QDir::fromNativeSeparators(path).split(QLatin1Char('/')).contains(QLatin1String("..")))
        return path;
    const QFileInfo info(path);
    return resolvedFolder(info.path()) + QLatin1Char('/') + info.fileName();
}

// Where an entry's relative name lands under root; names of the root itself ("", "./") give
// root followed by "/". The ".." parts of a name are resolved in the name, as the archive
// formats' own readers do, so only a name that climbs out of root is refused.
Expected<QString> targetPathFor(const QString &root, const QString &relative)
{
    const QString cleaned = QDir::cleanPath(relative);
    if (relative.isEmpty() || cleaned == QLatin1String("."))
        return root + QLatin1Char('/');
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")))
        return Unexpected(QStringLiteral("the name leaves the target folder"));
    auto target = FS::confinedPath(root, cleaned);
    if (target && relative.endsWith(QLatin1Char('/')))
        target->append(QLatin1Char('/'));
    return target;
}

struct Extraction {
    QStringList written;
    // What the entries made, in order: their files, links and folders and the folders on the
    // way to them, not what stood there before. A failed extraction removes it again.
    QStringList made;
    // The target folder and the folders above it that the extraction had to make.
    QStringList madeTarget;
    // Of the whole archive, under the prefix or not.
    qsizetype regularFiles = 0;
};

class EntryExtraction {
public:
    EntryExtraction(const QString &archivePath, const QString &prefix, const QString &target,
                    const ExtractionHooks &hooks, archive *writer, Room room)
        : m_archivePath(archivePath), m_prefix(prefix), m_target(target), m_hooks(hooks), m_writer(writer),
          m_room(room)
    {
    }

    Expected<void> visit(ArchiveReader::File &file)
    {
        if (m_hooks.beforeEntry) {
            if (auto go = m_hooks.beforeEntry(); !go)
                return go;
        }
        if (auto fits = takeDeclared(file.entry()); !fits)
            return fits;
        if (archive_entry_filetype(file.entry()) == AE_IFREG)
            ++m_result.regularFiles;
        const QString entryName = file.entryName();
        QString name = m_hooks.cleanNames ? FS::cleanPathText(entryName, QLatin1Char('-')) : entryName;
        if (!name.startsWith(m_prefix))
            return file.skip();
        if (auto kind = checkKind(file.entry(), entryName, m_archivePath); !kind)
            return kind;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString relative = name.mid(m_prefix.size());
        if (m_hooks.unpacking)
            m_hooks.unpacking(relative);
        if (m_hooks.acceptEntry) {
            auto accepted = m_hooks.acceptEntry(file.entry(), relative);
            if (!accepted)
                return Unexpected(accepted.error());
            relative = *accepted;
        }
        // Like the formats' own readers, an absolute name is taken as relative to the target.
        if (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);

        // The target folder is made when the first entry goes there, not for an archive that
        // cannot be read.
        if (!m_paths) {
            m_result.madeTarget = missingFolders(m_target);
            m_root = resolvedFolder(m_target);
            m_rootDir.emplace(m_root);
            m_paths.emplace(m_root);
        }
        const auto targetPath = targetPathFor(m_root, relative);
        if (!targetPath)
            return Unexpected(
                archiveOperationsTr("Extracting %1 was cancelled, because it was effectively outside of the target path %2")
                    .arg(relative, m_target));
        const auto written = write(file, *targetPath);
        if (!written && m_hooks.nameFailedEntries)
            return Unexpected(
                archiveOperationsTr("Failed to extract file %1 to %2: %3").arg(relative, *targetPath, written.error()));
        if (!written)
            return written;
        m_result.written.append(*targetPath);
        qCDebug(archiveEntryLogC) << "Extracted file" << relative << "to" << *targetPath;
        return {};
    }

    Extraction &result() { return m_result; }

private:
    // Every entry, written or not, takes what it declares from what the check before writing
    // counted; what it declares beyond that comes off the spare room, and an entry that finds
    // none left ends the walk.
    Expected<void> takeDeclared(archive_entry *entry)
    {
        ArchiveReader::Contents own;
        own.add(entry);
        const qint64 needs = saturatingAdd(own.declaredBytes, bytesPerEntry);
        const qint64 uncounted = needs - std::min(needs, m_room.counted);
        m_room.counted -= needs - uncounted;
        m_room.spare -= uncounted;
        return roomLeft();
    }

    // After an entry took its part of the spare room: none left ends the walk.
    Expected<void> roomLeft() const
    {
        if (m_room.spare >= 0)
            return {};
        if (m_room.inflationBound)
            return Unexpected(inflationReason(m_archivePath, saturatingAdd(m_room.allowedBytes, -m_room.spare),
                                              m_room.allowedBytes));
        return Unexpected(
            noRoomReason(m_archivePath, m_target, saturatingAdd(m_room.free, -m_room.spare), m_room.free));
    }

    Expected<void> write(ArchiveReader::File &file, const QString &targetPath)
    {
        const bool folderEntry = archive_entry_filetype(file.entry()) == AE_IFDIR;
        const auto present = m_paths->prepare(targetPath, folderEntry);
        m_result.made.append(m_paths->takeCreated());
        if (!present)
            return Unexpected(present.error());
        // What an earlier entry made is this extraction's, even where a later entry replaces it.
        const QString made = madePath(targetPath);
        const bool existed = *present && !m_made.contains(made);
        // A hard link is made to its target's path, which must not lead through a link either.
        const QString hardlink =
            entryText(archive_entry_hardlink_utf8(file.entry()), archive_entry_hardlink(file.entry()));
        if (!hardlink.isEmpty() && QDir::isRelativePath(hardlink)) {
            if (const auto linked = FS::confinedPath(m_root, hardlink)) {
                if (const auto way = m_paths->check(*linked); !way)
                    return way;
            }
        }
        const auto written = writeToDisk(file, m_writer, targetPath, m_rootDir, existed, m_result.made,
                                         &m_room.spare);
        if (!written)
            return written;
        // The files of a zip's folders then go in without a look at the disk each.
        m_paths->written(targetPath, folderEntry, folderEntry && !*present);
        // What stood there before is the user's: a failed extraction does not take it away.
        if (!existed) {
            m_result.made.append(made);
            m_made.insert(made);
        }
        return written;
    }

    const QString &m_archivePath;
    const QString &m_prefix;
    const QString &m_target;
    QString m_root;
    std::optional<QDir> m_rootDir;
    const ExtractionHooks &m_hooks;
    archive *m_writer; // not owned
    Room m_room;
    std::optional<LinkFreePaths> m_paths;
    QSet<QString> m_made;
    Extraction m_result;
};

Expected<Extraction> extractAll(ArchiveReader &reader, const QString &prefix, const QString &target,
                                const ExtractionHooks &hooks)
{
    const auto contents = declaredContents(reader);
    if (!contents)
        return Unexpected(contents.error());
    const auto room = checkRoom(*contents, reader.archivePath(), target, hooks);
    if (!room)
        return Unexpected(room.error());
    auto writer = makeDiskWriter(diskWriterFlags);
    if (!writer)
        return Unexpected(writer.error());
    EntryExtraction extraction(reader.archivePath(), prefix, target, hooks, writer->get(), *room);
    auto walked = reader.parse([&extraction](ArchiveReader::File &file) { return extraction.visit(file); });
    if (walked && hooks.afterLastEntry)
        walked = hooks.afterLastEntry();
    if (!walked) {
        // Before the writer closes: closing applies the archive's folder permissions, which
        // may forbid removing what lies inside.
        removeMade(extraction.result().madeTarget + extraction.result().made);
        return Unexpected(walked.error());
    }
    return std::move(extraction.result());
}

// Whether a canonical path is the folder or lies below it.
bool isInside(const QString &canonical, const QString &folder)
{
    return canonical == folder || canonical.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// A link whose target lies outside the confining folder (none set: every link is fine).
bool leadsOut(const QFileInfo &entry, const FileListOptions &options)
{
    if (options.confineTo.isEmpty() || !entry.isSymLink())
        return false;
    const QString target = entry.canonicalFilePath();
    if (!target.isEmpty() && isInside(target, options.confineTo))
        return false;
    qWarning() << "Not following" << entry.absoluteFilePath() << "- it leads out of" << options.confineTo;
    return true;
}

bool collectFolder(const QString &root, const QString &folder, QFileInfoList *files,
                   const std::function<bool(const QFileInfo &)> &excluded, QStringList &openFolders,
                   const FileListOptions &options)
{
    if (!QFileInfo(folder).isDir())
        return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (openFolders.contains(canonical)) {
        qWarning() << "Not following" << folder << "- it leads back to" << canonical;
        return true;
    }
    openFolders.append(canonical);

    const QDir dir(folder);
    const auto folders = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &sub : folders) {
        if (leadsOut(sub, options))
            continue;
        if (!collectFolder(root, sub.absoluteFilePath(), files, excluded, openFolders, options))
            return false;
    }
    const auto filter = options.includeHidden ? QDir::Files | QDir::Hidden : QDir::Files;
    const auto entries = dir.entryInfoList(filter, QDir::Unsorted);
    for (const QFileInfo &file : entries) {
        if (leadsOut(file, options))
            continue;
        if (excluded && excluded(file)) {
            qCDebug(archiveEntryLogC) << "Skipping file" << QDir(root).relativeFilePath(file.absoluteFilePath());
            continue;
        }
        files->append(file);
    }
    openFolders.removeLast();
    return true;
}

} // namespace

bool isLinkEntry(archive_entry *entry)
{
    return archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry) ||
           archive_entry_hardlink_utf8(entry);
}

Expected<QStringList> extractEntries(ArchiveReader &reader, const QString &prefix, const QString &target,
                                     const ExtractionHooks &hooks)
{
    auto extracted = extractAll(reader, prefix, target, hooks);
    if (!extracted)
        return Unexpected(extracted.error());
    return std::move(extracted->written);
}

Expected<QStringList> extractWholeArchive(const QString &archivePath, const QString &target)
{
    if (isEmptyZip(archivePath))
        return QStringList();
    ArchiveReader reader(archivePath);
    return extractSubDir(&reader, QString(), target);
}

// The extraction's walk also counts the regular files. An archive without regular files is
// still left unextracted: the folders and links written on the way are removed again.
Expected<QStringList> extractSubDir(ArchiveReader *reader, const QString &prefix, const QString &target)
{
    qDebug() << "Extracting subdir" << prefix << "from" << reader->archivePath() << "to" << target;
    auto extracted = extractAll(*reader, prefix, target, {});
    if (!extracted)
        return Unexpected(extracted.error());
    if (extracted->regularFiles == 0) {
        removeMade(extracted->made);
        qDebug() << "Extracting empty archives seems odd...";
        return QStringList();
    }
    return std::move(extracted->written);
}

Expected<void> extractOneFile(const QString &archivePath, const QString &entryName, const QString &targetFile)
{
    if (isEmptyZip(archivePath))
        return {};
    if (targetFile.isEmpty())
        return Unexpected(
            archiveOperationsTr("Cannot extract %1 from %2: no target file was given").arg(entryName, archivePath));
    ArchiveReader reader(archivePath);
    auto file = reader.openEntry(entryName);
    if (!file)
        return Unexpected(file.error());
    archive_entry *entry = (*file)->entry();
    // Without a folder to keep it in, a link could point anywhere.
    if (isLinkEntry(entry))
        return Unexpected(archiveOperationsTr("Refusing to extract %1 from %2: it is a link").arg(entryName, archivePath));
    if (auto kind = checkKind(entry, entryName, archivePath); !kind)
        return kind;
    ArchiveReader::Contents contents;
    contents.add(entry);
    auto room = checkRoom(contents, archivePath, targetFile, {});
    if (!room)
        return Unexpected(room.error());
    auto writer = makeDiskWriter(singleEntryFlags);
    if (!writer)
        return Unexpected(writer.error());
    // The folders made for the target go again when the write fails.
    QStringList made = missingFolders(QFileInfo(targetFile).path());
    const QString target = resolvedFile(targetFile);
    const auto written = writeToDisk(**file, writer->get(), target, std::nullopt, FS::entryExists(target),
                                     made, &room->spare);
    if (!written)
        removeMade(made);
    return written;
}

Expected<void> mergeZipFiles(ArchiveWriter &writer, const QFileInfo &source, QSet<QString> &names,
                             const std::function<bool(const QString &)> &filter)
{
    if (!writer.handle())
        return Unexpected(archiveOperationsTr("Could not write to archive %1: it is not open").arg(writer.fileName()));
    ArchiveReader reader(source.absoluteFilePath());
    return reader.parse([&](ArchiveReader::File &file) -> Expected<void> {
        const QString name = file.entryName();
        if (filter && !filter(name)) {
            qCDebug(archiveEntryLogC) << "Skipping file" << name << "from" << source.fileName() << "- filtered";
            return file.skip();
        }
        if (names.contains(name)) {
            qCDebug(archiveEntryLogC) << "Skipping already contained file" << name << "from" << source.fileName();
            return file.skip();
        }
        names.insert(name);
        return file.extractTo(writer.handle(), QString(), std::nullopt, true);
    });
}

Expected<void> addFolderFiles(ArchiveWriter &writer, const QString &folder, const QFileInfoList &files)
{
    const QDir dir(folder);
    if (!dir.exists())
        return Unexpected(archiveOperationsTr("Directory does not exist: %1").arg(folder));
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        const auto added = writer.addFile(path, dir.relativeFilePath(path));
        if (!added)
            return added;
    }
    return {};
}

bool collectFileList(const QString &root, const QString &subFolder, QFileInfoList *files,
                     const std::function<bool(const QFileInfo &)> &excluded)
{
    if (!QFileInfo(root).isDir())
        return false;
    return collectFileList(root, subFolder, files, excluded, FileListOptions());
}

bool collectFileList(const QString &root, const QString &subFolder, QFileInfoList *files,
                     const std::function<bool(const QFileInfo &)> &excluded, const FileListOptions &options)
{
    if (!QFileInfo(root).isDir())
        return false;
    QStringList openFolders;
    return collectFolder(root, subFolder.isEmpty() ? root : subFolder, files, excluded, openFolders, options);
}

} // namespace ZLRZip
