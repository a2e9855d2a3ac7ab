#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModIndex.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The manifest of a CurseForge pack ("manifest.json" at the root of the zip): the game version,
// the mod loader, the recommended memory and the platform files, named by project and file id,
// that make up the pack. The folder it names ("overrides") holds files copied into the game
// folder as they are.
namespace Flame {

struct LoaderEntry {
    QString id; // "forge-47.2.0"
    bool primary = false;
};

struct GameSection {
    QString version;
    QString libraries;
    QList<LoaderEntry> modLoaders; // in document order
    qint32 recommendedRam = 0;     // MiB; 0: none
};

// One platform file of a pack. The project and version records and the target folder are
// filled when the file is resolved against the platform.
struct FileRef {
    qint32 projectId = 0;
    qint32 fileId = 0;
    bool required = true;
    ModPlatform::IndexedPack pack;
    ModPlatform::IndexedVersion version;
    QString targetFolder = QStringLiteral("mods");
};

struct PackManifest {
    QString manifestType;
    qint32 manifestVersion = 0;
    GameSection game;
    QString name;
    QString version;
    QString author;
    // By file id; a later entry with the same file id replaces the earlier one.
    QMap<qint32, FileRef> files;
    QString overrides;
    // Set once the whole manifest was read.
    bool loaded = false;
};

// The readers fill their record as they go and stop at the first error, which names the key. A
// manifest file larger than maxManifestBytes is refused unread: the largest packs list a few
// megabytes.
constexpr qint64 maxManifestBytes = 32 * 1024 * 1024;
Expected<void> readManifestFile(PackManifest &manifest, const QString &path);
// Everything after "manifestType" and "manifestVersion".
Expected<void> readManifestBody(PackManifest &manifest, const QJsonObject &object);
Expected<void> readGameSection(GameSection &game, const QJsonObject &object);
Expected<void> readFileEntry(FileRef &file, const QJsonObject &object);

// The one loader a pack names, as the installer takes it from the manifest's loader ids.
struct ManifestLoader {
    QString type;    // "neoforge", "forge", "fabric", "quilt"
    QString uid;     // the component that provides it
    QString version; // "recommended" or a version
};
// The loader an id names ("neoforge-1.20.1-47.1.0", "forge-47.2.0", ...); none for an id of
// any other loader.
std::optional<ManifestLoader> parseLoaderId(const QString &id);

// The loader id an exported manifest names for an instance whose components have the versions
// componentVersion gives (empty for a missing component); empty when it has no loader. Only one
// loader is written: Quilt before Fabric before Forge before NeoForge.
QString loaderIdFor(const std::function<QString(const QString &uid)> &componentVersion);

// The manifest document an export writes: compact, members in key order, the files in the order
// given (the manifest's own file map is not used).
QByteArray writeManifest(const PackManifest &manifest, const QList<FileRef> &files);

} // namespace Flame
