#pragma once

#include "minecraft/modindex/ModIndex.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The per-resource metadata files: one "<slug>.pw.toml" per resource in a folder's index
// folder, in the packwiz format with our own "x-tarvolauncher-" keys.
namespace Packwiz::V1 {

struct Mod {
    // The base name of the record's file (or the file's whole name); a plain name, never stored
    // inside the file.
    QString slug;
    QString name;
    // The resource's file name in the resource folder; a plain name.
    QString filename;
    quint8 side = 3; // 0 unset, 1 client, 2 server, 3 both
    ModPlatform::ModLoaderTypes loaders;
    QStringList mcVersions; // no duplicates, in game-version order
    ModPlatform::IndexedVersionType releaseType = ModPlatform::IndexedVersionType::Unknown;

    QString mode; // "url" or "metadata:curseforge"
    QString url; // empty for CurseForge records
    QString hashFormat;
    QString hash;

    ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::MODRINTH;
    QVariant fileId;    // text for Modrinth, a number for CurseForge
    QVariant projectId; // text for Modrinth, a number for CurseForge
    QString versionNumber;
    QList<ModPlatform::Dependency> dependencies;
    bool updateLock = false;

    bool isValid() const { return !slug.isEmpty() && !projectId.isNull(); }
};

// The record of the file a slug or file name denotes; a blank record when it is missing,
// cannot be parsed, lacks its download or update table, or names anything but a plain file.
Mod loadMetadata(const QDir &indexDir, const QString &name);
// The first record (in listing order) whose project id equals projectId; a blank record when none.
Mod findByProjectId(const QDir &indexDir, const QVariant &projectId);
Mod buildMetadata(const ModPlatform::IndexedPack &project, const ModPlatform::IndexedVersion &version);
// Replaces the record's file atomically: the old file stays until the new one is complete.
// False (and logged) when the record is invalid, lacks its ids, its slug or file name is not a
// plain name, or the file cannot be written.
bool storeMetadata(const QDir &indexDir, const Mod &mod);
// Deletes the file a slug or file name denotes; false (and logged) when it is not there or
// cannot be removed.
bool removeMetadata(const QDir &indexDir, const QString &slug);

// "<slug>.pw.toml", or the slug itself when it already ends so.
QString indexFileName(const QString &slug);
// The name of the folder's file that fileName denotes: the exact name, else the first file equal
// to it ignoring case. When none is there: empty (and logged) with report, else fileName itself.
QString locateIndexFile(const QDir &indexDir, const QString &fileName, bool report);
// Game versions in version order; equal versions by their text.
bool gameVersionLess(const QString &a, const QString &b);

// Whether text can name a file in a folder: not empty, no separator, not "." or "..".
bool isPlainName(const QString &text);

} // namespace Packwiz::V1
