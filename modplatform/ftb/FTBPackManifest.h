#pragma once

#include "core/Expected.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// The replies of the FTB modpacks API: one pack ("/modpack/<pack>") and one version of a pack
// with its files ("/modpack/<pack>/<version>"). Times are read as 32-bit numbers, as the API
// sends them, and kept wide.
namespace FTB {

struct PackSpecs {
    int id = 0;
    int minimum = 0;
    int recommended = 0;
};

struct PackArt {
    int id = 0;
    QString url;
    QString type; // "square" is the pack's logo
    int width = 0;
    int height = 0;
    bool compressed = false;
    QString sha1;
    int size = 0;
    qint64 updated = 0;
};

struct PackAuthor {
    int id = 0;
    QString name;
    QString type;
    QString website;
    qint64 updated = 0;
};

struct PackTag {
    int id = 0;
    QString name;
};

struct PackVersion {
    int id = 0;
    QString name;
    QString type;
    qint64 updated = 0;
    PackSpecs specs;
};

struct Modpack {
    int id = 0;
    QString name;
    QString synopsis;
    QString description; // Markdown
    QString type;
    bool featured = false;
    int installs = 0;
    int plays = 0;
    qint64 updated = 0;
    qint64 refreshed = 0;
    QList<PackArt> art;
    QList<PackAuthor> authors;
    QList<PackVersion> versions;
    QList<PackTag> tags;
    // The pack's web page: the first http(s) entry of type "website" in "links", which is
    // optional; else empty.
    QString websiteUrl;
    // The name's ASCII letters and digits in lower case, with ".png": the cached logo's file
    // name, which can never leave the logo folder.
    QString logoName;
};

// A component the version needs: the game ("game", "minecraft") or a loader ("modloader").
struct ManifestTarget {
    int id = 0;
    QString type;
    QString name;
    QString version;
    qint64 updated = 0;
};

struct ManifestFile {
    int id = 0;
    QString type;
    // Where the file lands below the game folder: path, then name. Unchecked as read.
    QString path;
    QString name;
    QString version;
    // Empty: the file is found through CurseForge by the two ids below.
    QString url;
    // Hexadecimal SHA-1 of the file; empty: none given.
    QString sha1;
    int size = 0;
    bool clientOnly = false;
    bool serverOnly = false;
    bool optional = false;
    qint64 updated = 0;
    int curseForgeProject = 0;
    int curseForgeFile = 0;
};

struct VersionManifest {
    int id = 0;
    int parent = 0;
    QString name;
    QString type;
    int installs = 0;
    int plays = 0;
    qint64 updated = 0;
    qint64 refreshed = 0;
    PackSpecs specs;
    QList<ManifestTarget> targets;
    QList<ManifestFile> files;
};

// Each fills the record key by key and stops at the first key that cannot be read, whose error
// names it; the record is then partly filled and is to be dropped.
Expected<void> readModpack(Modpack &pack, const QJsonObject &object);
Expected<void> readPackArt(PackArt &art, const QJsonObject &object);
Expected<void> readPackAuthor(PackAuthor &author, const QJsonObject &object);
Expected<void> readPackTag(PackTag &tag, const QJsonObject &object);
Expected<void> readPackVersion(PackVersion &version, const QJsonObject &object);
Expected<void> readPackSpecs(PackSpecs &specs, const QJsonObject &object);
Expected<void> readVersionManifest(VersionManifest &manifest, const QJsonObject &object);
Expected<void> readManifestTarget(ManifestTarget &target, const QJsonObject &object);
Expected<void> readManifestFile(ManifestFile &file, const QJsonObject &object);

} // namespace FTB

Q_DECLARE_METATYPE(FTB::Modpack)
