#pragma once

#include "modplatform/ModIndex.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The per-resource metadata files: one "<slug>.pw.toml" per resource in a folder's index
// folder, in the packwiz format with our own "x-tarvolauncher-" keys.
namespace Packwiz::V1 {

struct Mod {
    // The base name of the record's file; a plain name (no separator, no "..").
    QString slug;
    QString name;
    // The resource's file name in the resource folder; a plain name.
    QString filename;
    quint8 side = 3; // 1 client, 2 server, 3 both
    ModPlatform::ModLoaderTypes loaders;
    QStringList mcVersions;
    ModPlatform::IndexedVersionType releaseType = ModPlatform::IndexedVersionType::Unknown;

    QString mode; // "url" or "metadata:curseforge"
    QString url;
    QString hashFormat;
    QString hash;

    ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::MODRINTH;
    QVariant fileId;
    QVariant projectId;
    QString version;
    QString versionNumber;
    QList<ModPlatform::Dependency> dependencies;
    bool updateLock = false;

    bool isValid() const { return !slug.isEmpty() && projectId.isValid(); }
};

// The record of "<name>.pw.toml" (name used as is when it already ends so); the exact file
// first, else one whose name matches ignoring case. A blank record when the file is missing,
// cannot be parsed, or names anything but a plain file name.
Mod loadMetadata(const QDir &indexDir, const QString &name);
// The first record (in listing order) of the project; a blank record when none is.
Mod findByProjectId(const QDir &indexDir, const QVariant &projectId);
Mod buildMetadata(const ModPlatform::IndexedPack &project, const ModPlatform::IndexedVersion &version);
// Writes "<slug>.pw.toml" atomically; false (and logged) when the record is invalid, lacks a
// file name or download information, or the file cannot be written.
bool storeMetadata(const QDir &indexDir, const Mod &mod);
// Deletes "<slug>.pw.toml"; false (and logged) when it is not there or cannot be removed.
bool removeMetadata(const QDir &indexDir, const QString &slug);

// Whether text can name a file in a folder: not empty, no separator, not "." or "..".
bool isPlainName(const QString &text);

} // namespace Packwiz::V1
