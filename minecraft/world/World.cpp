/*
 * Reads, copies, renames and removes one saved world, held as a folder or a zip archive. scanPath
 * settles a first validity from the file system; loadDetails then fills the fields, and both kinds
 * of source meet in loadLevelData. installInto takes a work folder through fillFolder,
 * writeLevelName and placeFolder, and needs the details first, because extraction depends on the
 * level folder found in the archive. Copying and renaming return their failures, while reading
 * leaves its reason in m_loadError.
 */
#include "minecraft/world/World.h"

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveReader.h"
#include "core/files/DiskRoom.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/SavePathHold.h"
#include "core/nbt/ModifiedUtf8.h"
#include "core/nbt/TagCompound.h"
#include "minecraft/world/LevelData.h"
#include "platform/FileSystemSync.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <archive_entry.h>

#include <stdexcept>

namespace {

const QString levelDatName = QStringLiteral("level.dat");
const QString worldGenSettingsName = QStringLiteral("data/minecraft/world_gen_settings.dat");
// The name a copy is made under until it is whole. Hidden, and not a name the game gives a world.
const QString worldWorkFolderName = QStringLiteral(".world-copy");

// The bytes of the files below a folder.
qint64 bytesOfFilesBelow(const QString &folder)
{
    qint64 total = 0;
    // Hidden files count too, and without the FollowSymlinks flag the walk does not enter linked
    // folders.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += files.nextFileInfo().size();
    return total;
}

// Prefers the UTF-8 name and falls back to the wide one; the result is empty when neither can be
// had. It only serves the messages of checkArchiveEntry.
QString entryPathOf(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const wchar_t *wide = archive_entry_pathname_w(entry))
        return QString::fromWCharArray(wide);
    return {};
}

// The "Data" compound of a level data root, null when it is missing or of another type.
nbt::tag_compound *dataCompound(nbt::tag_compound &root)
{
    try {
        return dynamic_cast<nbt::tag_compound *>(root.lookup("Data").get());
    } catch (const std::out_of_range &) {
        return nullptr;
    }
}

} // namespace

World::World(const QFileInfo &file)
{
    scanPath(file);
}

void World::scanPath(const QFileInfo &file)
{
    m_source = file;
    m_folderName = file.fileName();
    // Resetting the flag makes the next loadDetails read the new source.
    m_detailsLoaded = false;
    m_loadError.clear();
    // An archive counts as valid by its suffix alone here; readFromZip looks inside and may take
    // that back.
    if (isArchive()) {
        m_iconPath.clear();
        m_valid = true;
        return;
    }
    if (file.isDir()) {
        const QFileInfo icon(file.absoluteFilePath() + QStringLiteral("/icon.png"));
        if (icon.exists())
            m_iconPath = icon.absoluteFilePath();
        // The presence of level.dat is enough at this stage, so a damaged one is only noticed by
        // loadDetails.
        m_valid = QFileInfo::exists(file.absoluteFilePath() + QLatin1Char('/') + levelDatName);
        return;
    }
    m_valid = false;
}

bool World::isArchive() const
{
    // Only the exact suffix: "world.ZIP" is no world archive.
    return m_source.isFile() && m_source.suffix() == QLatin1String("zip");
}

void World::loadDetails()
{
    if (m_detailsLoaded)
        return;
    if (isArchive()) {
        readFromZip(m_source);
    } else if (m_source.isDir()) {
        // Set before the level data is parsed, because loadLevelData uses it when LastPlayed is
        // missing.
        m_levelDataTime = m_source.lastModified();
        const auto levelDat = LevelData::readWorldFile(m_source, levelDatName);
        if (!levelDat) {
            markUnreadable(levelDat.error());
        } else if (levelDat->isEmpty()) {
            markUnreadable(tr("level.dat of %1 is empty").arg(m_folderName));
        } else {
            loadLevelData(*levelDat);
            // A seed of 0 also stands for "none found", so the separate settings file gets a try.
            // A failure there is ignored and leaves the seed at 0, since the world itself was
            // read.
            if (m_seed == 0) {
                const auto settings = LevelData::readWorldFile(m_source, worldGenSettingsName);
                if (settings && !settings->isEmpty())
                    m_seed = LevelData::readWorldGenSeed(*settings);
            }
        }
    }
    // Set after a failed read as well, so a broken world is not read again until scanPath resets
    // the flag.
    m_detailsLoaded = true;
}

void World::readFromZip(const QFileInfo &file)
{
    // Stays false unless the walk below reaches a level.dat and reads its bytes.
    m_valid = false;
    ZLRZip::ArchiveReader reader(file.absoluteFilePath());
    const auto walked = reader.openFirst([this](ZLRZip::ArchiveReader::File &entry) -> Expected<bool> {
        const QString name = entry.entryName();
        // Compares the last path part only, in any letter case, so "backup/My World/LEVEL.DAT"
        // matches and "old_level.dat" does not.
        if (name.section(QLatin1Char('/'), -1).compare(levelDatName, Qt::CaseInsensitive) != 0)
            return false;
        // Cuts the 9 characters of the file name: "backup/My World/level.dat" leaves "backup/My
        // World/", and a level.dat at the top of the archive leaves an empty prefix. fillFolder
        // extracts from this folder.
        m_levelFolderInArchive = name.chopped(levelDatName.size());
        // Seconds and nanoseconds become milliseconds: 5 s and 250000000 ns give 5250. Widening to
        // qint64 before the multiplication keeps it from overflowing where the time type is
        // narrower.
        const qint64 msecs = qint64(archive_entry_mtime(entry.entry())) * 1000 +
                             qint64(archive_entry_mtime_nsec(entry.entry())) / 1000000;
        m_levelDataTime = QDateTime::fromMSecsSinceEpoch(msecs);
        const auto data = entry.readAll(LevelData::maxBytes);
        if (!data)
            return Unexpected(data.error());
        loadLevelData(*data);
        // The archive holds a world even when its level data does not decode.
        m_valid = true;
        return true;
    });
    if (!walked) {
        qWarning() << "Failed to read world from zip:" << file.absoluteFilePath() << walked.error();
        m_loadError = walked.error();
    }
}

// Takes back the validity scanPath gave; for an archive, readFromZip sets it again and only the
// reason remains.
void World::markUnreadable(const QString &reason)
{
    m_valid = false;
    m_loadError = reason;
}

void World::loadLevelData(const QByteArray &data)
{
    const auto root = LevelData::levelDatFromBytes(data);
    if (!root) {
        markUnreadable(tr("Cannot read level.dat of %1: %2").arg(m_folderName, root.error()));
        return;
    }
    const nbt::tag *levelData = LevelData::child(root->get(), "Data");
    if (!levelData) {
        qWarning().nospace() << "Unable to read NBT tags from " << m_folderName << ": " << "no Data compound";
        markUnreadable(tr("level.dat of %1 holds no \"Data\"").arg(m_folderName));
        return;
    }
    // child() returns a tag of any type, so a "Data" that is a list or a number is caught here.
    if (!dynamic_cast<const nbt::tag_compound *>(levelData)) {
        markUnreadable(tr("\"Data\" in level.dat of %1 is not a compound").arg(m_folderName));
        return;
    }
    m_valid = true;
    m_loadError.clear();
    m_levelName = LevelData::readString(levelData, "LevelName").value_or(m_folderName);
    // LastPlayed is in milliseconds since the epoch; without it the time stored by the caller
    // before parsing is used.
    const auto lastPlayed = LevelData::readLong(levelData, "LastPlayed");
    m_lastPlayed = lastPlayed ? QDateTime::fromMSecsSinceEpoch(*lastPlayed) : m_levelDataTime;
    const auto gameType = LevelData::readInt(levelData, "GameType");
    m_gameType = gameType ? GameType(*gameType) : GameType();

    // Kept optional so that a stored 0 counts as found: RandomSeed is only asked when
    // WorldGenSettings gave no seed at all.
    std::optional<qint64> seed;
    if (const nbt::tag *settings = LevelData::child(levelData, "WorldGenSettings"))
        seed = LevelData::readLong(settings, "seed");
    if (!seed)
        seed = LevelData::readLong(levelData, "RandomSeed");
    m_seed = seed.value_or(0);

    qDebug() << "World Name:" << m_levelName;
    qDebug() << "Last Played:" << m_lastPlayed.toString(Qt::TextDate);
    if (seed)
        qDebug() << "Seed:" << m_seed;
    qDebug() << "Size:" << m_sizeOnDisk;
    qDebug() << "GameType:" << m_gameType.toLogString();
}

QString World::installName() const
{
    // An archive whose level data does not decode has no level name.
    if (!m_levelName.isEmpty())
        return m_levelName;
    // Only the last suffix is dropped, so "My.World.zip" gives "My.World".
    return isArchive() ? m_source.completeBaseName() : m_folderName;
}

// A prefix test, because a work folder may carry a varied name when the plain one is taken. It
// must accept the same names as workFolderPattern.
bool World::isWorkFolder(const QString &folderName)
{
    return folderName.startsWith(worldWorkFolderName);
}

QString World::workFolderPattern()
{
    return worldWorkFolderName + QLatin1Char('*');
}

// Made with a name no other folder has, so that two copies at once never share one.
QString World::makeWorkFolder(const QString &targetFolder)
{
    if (!FS::makeFolder(targetFolder))
        return {};
    constexpr int tries = 100;
    // Another copy can take the path between the search and mkdir. mkdir fails on an existing
    // folder, so only one of them gets it and the other searches again.
    for (int i = 0; i < tries; ++i) {
        const QString path = FS::unusedPath(FS::joinPaths(targetFolder, worldWorkFolderName));
        if (QDir().mkdir(path))
            return path;
    }
    return {};
}

// The copy is made under a work name and takes its own name only once whole: a copy cut short
// by a full disk or a kill is never listed, nor opened by the game, as a second world.
Expected<void> World::installInto(const QString &targetFolder, const QString &newName)
{
    if (!m_detailsLoaded)
        loadDetails();
    // Checked after loading, so a folder with an unreadable level.dat is refused before anything
    // is created.
    if (!m_valid)
        return Unexpected(tr("%1 holds no readable world").arg(m_source.absoluteFilePath()));
    // A clean-up of the work folders that killed copies left spares them while a copy runs.
    const SavePathHold hold(QDir(targetFolder).absoluteFilePath(worldWorkFolderName));
    const QString workPath = makeWorkFolder(targetFolder);
    if (workPath.isEmpty())
        return Unexpected(tr("Cannot create the folder %1").arg(FS::joinPaths(targetFolder, worldWorkFolderName)));
    auto installed = fillFolder(workPath);
    QString name = installName();
    // A failed change of the level name does not fail the copy: name stays at installName(), so
    // the folder is named after the level name the copy still has.
    if (installed && !newName.isEmpty() && newName != m_levelName) {
        if (const auto renamed = writeLevelName(QFileInfo(workPath), newName); renamed)
            name = newName;
        else
            qWarning() << "The copy keeps its level name:" << renamed.error();
    }
    if (installed)
        installed = placeFolder(workPath, name);
    // A failed fill leaves partial content under the work name, which is removed here.
    if (!installed)
        FS::removePath(workPath);
    return installed;
}

Expected<void> World::fillFolder(const QString &folder) const
{
    if (isArchive()) {
        ZLRZip::ArchiveReader reader(m_source.absoluteFilePath());
        ZLRZip::ExtractionHooks hooks;
        // The same check InstallWorldTask gives its extraction, so both ways of importing refuse
        // the same entries.
        hooks.acceptEntry = &World::checkArchiveEntry;
        const auto extracted = ZLRZip::extractEntries(reader, m_levelFolderInArchive, folder, hooks);
        if (!extracted)
            return Unexpected(extracted.error());
        return {};
    }
    if (!m_source.isDir())
        return Unexpected(tr("%1 is neither a folder nor an archive").arg(m_source.absoluteFilePath()));
    FS::copy copy(m_source.absoluteFilePath(), folder);
    if (copy.run(false))
        return {};
    const QString reason = tr("Cannot copy %1 to %2").arg(m_source.absoluteFilePath(), folder);
    const std::error_code error = copy.firstError();
    // The room still needed is the source's size less what already arrived: 500 MB with 200 MB
    // copied asks for 300 MB. This must run while the partial copy exists, before installInto
    // removes it.
    const DiskRoom room = DiskRoom::of(folder, bytesOfFilesBelow(m_source.absoluteFilePath()) - bytesOfFilesBelow(folder));
    // The standard library reports a write that failed part-way as an input/output error,
    // whatever the system said: a full disk may read as that too.
    if (!room.lacking && !DiskRoom::isNoRoomError(error.value()) && error != std::errc::io_error)
        return Unexpected(reason);
    return Unexpected(QStringLiteral("%1: %2. %3").arg(reason, QString::fromStdString(error.message()), room.note));
}

// Renames the whole work folder after the name and makes it durable.
Expected<void> World::placeFolder(const QString &workPath, const QString &name)
{
    const QFileInfo work(workPath);
    const QString targetFolder = work.absolutePath();
    // The name is chosen in the work folder's own parent, so the rename stays inside one directory
    // and the content appears under its final name in one step.
    const QString folderName = FS::folderNameFromText(name, {targetFolder});
    if (folderName.isEmpty())
        return Unexpected(tr("No free folder name for %1 in %2").arg(name, targetFolder));
    // Never over a folder that took the name meanwhile.
    if (!QDir(targetFolder).rename(work.fileName(), folderName))
        return Unexpected(tr("Cannot rename the folder %1 to %2").arg(workPath, folderName));
    const QString finalPath = FS::joinPaths(targetFolder, folderName);
    // Synced after the rename, so that the new name reaches the disk along with the files.
    if (QString error; !FileSystemSync::syncFileSystemsOf({finalPath}, &error))
        return Unexpected(tr("Cannot make %1 durable: %2").arg(finalPath, error));
    return {};
}

Expected<void> World::writeLevelName(const QFileInfo &folder, const QString &newName, QByteArray *old)
{
    const QString folderName = folder.fileName();
    const auto current = LevelData::readWorldFile(folder, levelDatName);
    if (!current)
        return Unexpected(current.error());
    if (current->isEmpty())
        return Unexpected(tr("level.dat of %1 is empty").arg(folderName));
    auto root = LevelData::levelDatFromBytes(*current);
    if (!root)
        return Unexpected(tr("Cannot read level.dat of %1: %2").arg(folderName, root.error()));
    nbt::tag_compound *levelData = dataCompound(**root);
    if (!levelData)
        return Unexpected(tr("level.dat of %1 holds no \"Data\" compound").arg(folderName));
    // Only this tag changes; the rest of the tree is written back as it was read.
    levelData->entry("LevelName") = nbt::value::fromString(nbt::io::from_qstring(newName));
    const QByteArray bytes = LevelData::levelDatToBytes(**root);
    // Empty bytes mean that serializing failed. Stopping here keeps writeLevelDat from replacing
    // the file with an empty one.
    if (bytes.isEmpty())
        return Unexpected(tr("Cannot write the level data of %1").arg(folderName));
    if (const auto written = LevelData::writeLevelDat(folder, bytes); !written)
        return Unexpected(tr("Cannot write the level data of %1: %2").arg(folderName, written.error()));
    // These are the packed bytes as read from disk, so renameLevel can write them back without
    // compressing. They are set only once the new file is written.
    if (old)
        *old = *current;
    return {};
}

Expected<void> World::renameLevel(const QString &newName)
{
    if (m_source.isFile())
        return Unexpected(tr("%1 is an archive; it cannot be renamed").arg(m_source.absoluteFilePath()));
    QDir parent = m_source.absoluteDir();
    // Chosen before level.dat is touched, so having no free name leaves the world unchanged.
    const QString newFolder = FS::folderNameFromText(newName, {parent.absolutePath()});
    if (newFolder.isEmpty())
        return Unexpected(tr("No free folder name for %1 in %2").arg(newName, parent.absolutePath()));
    QByteArray old;
    if (const auto written = writeLevelName(m_source, newName, &old); !written)
        return written;
    // The folder is renamed last: the written level name can be undone from old if this step
    // fails.
    if (!parent.rename(m_source.fileName(), newFolder)) {
        // The name must not change without the folder: the old level data goes back.
        const QString levelDat = FS::joinPaths(m_source.absoluteFilePath(), levelDatName);
        if (const auto restored = FS::writeBytes(levelDat, old); !restored)
            qWarning() << "Cannot restore" << levelDat << ":" << restored.error();
        return Unexpected(tr("Cannot rename the folder %1 to %2").arg(m_source.absoluteFilePath(), newFolder));
    }
    m_levelName = newName;
    return {};
}

bool World::removeFromDisk()
{
    // DeleteWorldTask builds its World from the path without loading details, so scanPath alone
    // decides there and a world with a damaged level.dat can still be deleted.
    if (!m_valid)
        return false;
    // A new QFileInfo asks the file system again instead of relying on what m_source may have
    // cached.
    const QFileInfo current(m_source.absoluteFilePath());
    const QString path = current.absoluteFilePath();
    if (FS::trashPath(path))
        return true;
    // Removing through a link would empty the folder it leads to, which is not this world's.
    if (current.isSymLink())
        return QFile::remove(path);
    if (current.isDir())
        return QDir(path).removeRecursively();
    if (current.isFile())
        return QFile::remove(path);
    // Nothing is left at the path, which counts as removed.
    return true;
}

bool World::isSymbolicallyLinked(const QString &instanceFolder) const
{
    if (m_source.isSymLink())
        return true;
    // Each path relative to the folder in the same form, so that a link above the instance
    // folder does not count.
    const QFileInfo folder(instanceFolder);
    const QString canonicalFolder = folder.canonicalFilePath();
    const QString canonical = m_source.canonicalFilePath();
    // A canonical path is empty when the file does not exist, and then there is nothing to
    // compare.
    if (canonicalFolder.isEmpty() || canonical.isEmpty())
        return false;
    // If /home/a links to /data/a, a world in /home/a/inst/saves/w is "saves/w" both ways and does
    // not count. If saves itself links to /mnt/saves, the canonical form becomes
    // "../../../mnt/saves/w" and the two differ.
    return QDir(folder.absoluteFilePath()).relativeFilePath(m_source.absoluteFilePath()) !=
           QDir(canonicalFolder).relativeFilePath(canonical);
}

bool World::isHardLinked() const
{
    // For a folder only level.dat is examined; a count above 1 means another directory entry
    // shares the file.
    if (m_source.isDir())
        return FS::countHardLinks(FS::joinPaths(m_source.absoluteFilePath(), levelDatName)) > 1;
    if (m_source.isFile())
        return FS::countHardLinks(m_source.absoluteFilePath()) > 1;
    return false;
}

Expected<QString> World::checkArchiveEntry(archive_entry *entry, const QString &relativeName)
{
    const QString entryName = entryPathOf(entry);
    // Tested before the name, because a link with an ordinary name could still lead later entries
    // out of the folder.
    if (ZLRZip::isLinkEntry(entry))
        return Unexpected(tr("Refusing to extract %1: it is a link").arg(entryName));
    const QString cleaned = QDir::cleanPath(relativeName);
    // This is the world folder's own entry, such as "./", with no name below it to confine.
    if (cleaned.isEmpty() || cleaned == QLatin1String("."))
        return relativeName;
    // The base "world" serves the check only; its result is dropped and the relative name is
    // returned unchanged.
    if (const auto confined = FS::confinedPath(QStringLiteral("world"), relativeName); !confined)
        return Unexpected(tr("Refusing to extract %1: %2").arg(entryName, confined.error()));
    return relativeName;
}
