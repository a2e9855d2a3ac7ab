#pragma once

#include "core/Expected.h"
#include "minecraft/world/GameType.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

struct archive_entry;

// One saved world: a folder holding "level.dat", or a ".zip" archive with such a folder
// somewhere inside. A plain value, copied freely between threads: each thread works on its own
// copy.
class World {
    Q_DECLARE_TR_FUNCTIONS(World)

public:
    World() = default;
    // Scans the file (see scanPath); reads no content.
    explicit World(const QFileInfo &file);

    // Points the world at the file and decides validity from the file system alone. The
    // details read from the level data stay as they were.
    void scanPath(const QFileInfo &file);
    // Reads the level data once; a later call does nothing. Runs on any thread.
    void loadDetails();

    // Copies the folder or extracts the archive's world into a new folder of targetFolder named
    // after the level name; a non-empty newName different from the level name then renames the
    // copy. The new folder appears whole and durable or not at all.
    Expected<void> installInto(const QString &targetFolder, const QString &newName = {});
    // Writes the name into "level.dat" and renames the folder after it (shortened where the
    // name is too long for a folder; the level name keeps the whole text). On failure the world
    // is as it was.
    Expected<void> renameLevel(const QString &newName);
    // Whether a folder of a saves folder is one a copy is made in until it is whole: no world,
    // but what a copy cut short left, unless a copy is writing it now.
    static bool isWorkFolder(const QString &folderName);
    // The name filter of such folders.
    static QString workFolderPattern();
    // Moves the world to the trash, or else deletes it. A world reached through a link loses
    // the link only.
    bool removeFromDisk();

    bool isSymbolicallyLinked(const QString &instanceFolder) const;
    bool isHardLinked() const;

    // Refuses archive entries that may not go into a world folder: links, and names that are
    // absolute or climb out of the folder. relativeName is the entry's name below the world's
    // folder in the archive; the answer is the name to extract it under.
    static Expected<QString> checkArchiveEntry(archive_entry *entry, const QString &relativeName);

    bool detailsLoaded() const { return m_detailsLoaded; }
    const QFileInfo &source() const { return m_source; }
    const QString &levelFolderInArchive() const { return m_levelFolderInArchive; }
    const QString &folderName() const { return m_folderName; }
    const QString &levelName() const { return m_levelName; }
    const QString &iconPath() const { return m_iconPath; }
    const QDateTime &levelDataTime() const { return m_levelDataTime; }
    const QDateTime &lastPlayed() const { return m_lastPlayed; }
    qint64 sizeOnDisk() const { return m_sizeOnDisk; }
    qint64 seed() const { return m_seed; }
    const GameType &gameType() const { return m_gameType; }
    bool isValid() const { return m_valid; }
    // Why the level data could not be read; empty when it could or was not read yet.
    const QString &loadError() const { return m_loadError; }
    QString canonicalPath() const { return m_source.canonicalFilePath(); }
    // The name a copy's folder is made from: the level name, or the file's own name when the
    // level data gave none.
    QString installName() const;

    void setSizeOnDisk(qint64 size) { m_sizeOnDisk = size; }
    void clearIconPath() { m_iconPath.clear(); }

private:
    static QString makeWorkFolder(const QString &targetFolder);
    Expected<void> fillFolder(const QString &folder) const;
    static Expected<void> placeFolder(const QString &workPath, const QString &name);
    // Writes the name into the "level.dat" of the world folder; old gets what it held.
    static Expected<void> writeLevelName(const QFileInfo &folder, const QString &newName, QByteArray *old = nullptr);
    bool isArchive() const;
    void readFromZip(const QFileInfo &file);
    void loadLevelData(const QByteArray &data);
    void markUnreadable(const QString &reason);

    bool m_detailsLoaded = false;
    QFileInfo m_source;
    QString m_levelFolderInArchive;
    QString m_folderName;
    QString m_levelName;
    QString m_iconPath;
    QDateTime m_levelDataTime;
    QDateTime m_lastPlayed;
    qint64 m_sizeOnDisk = 0;
    qint64 m_seed = 0;
    GameType m_gameType;
    bool m_valid = false;
    QString m_loadError;
};
