#pragma once

#include "core/Expected.h"
#include "net/NetJob.h"
#include "net/Request.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>

// One object of an asset index: a file of the shared asset store, named by the SHA-1 of its
// content.
struct AssetObject {
    // 40 hexadecimal digits once the index was loaded.
    QString hash;
    // Bytes; -1 when the index gave no size.
    qint64 size = -1;
    // The largest size an index may declare: objects are sounds, textures and language files, a
    // few megabytes at most. A size is what a download of the object may reach.
    static constexpr qint64 maxSize = 256LL * 1024 * 1024;

    // "xx/<hash>": the object's place below "assets/objects" and below the asset server.
    QString relativePath() const;
    // Null when the object is in the store already. Presence is told by file type and size
    // alone, so a launch with a complete store reads no object content; only an object of
    // unknown size is hashed to tell. The store is "assets/objects" in the working folder unless
    // `objectsFolder` names it.
    Net::Request::Ptr downloadRequest(const QString &objectsFolder = {}) const;
};

// A loaded asset index: which objects a game version's assets are made of, and where the game
// reads them from.
struct AssetIndex {
    QString id;
    // By asset name, a relative path with "/" separators that stays inside its folder.
    QMap<QString, AssetObject> objects;
    bool isVirtual = false;
    bool mapToResources = false;

    // Null when every object is present. Names that share an object fetch it once.
    NetJob::Ptr downloadJob() const;
};

namespace Assets {

// Relative to the data folder, the working directory of a run.
QString indexesFolder();
QString objectsFolder();
// "assets/indexes/<id>.json"; refused for an id that is empty, absolute or climbs out.
Expected<QString> indexPath(const QString &id);
// The address objects are fetched from: "ResourceURLOverride" when set, else the build's.
QString assetBaseUrl();

// Reads an index file. Refused, with a message naming the file: an unreadable file, no JSON
// object, an object whose hash is not 40 hexadecimal digits or whose size is negative or past
// AssetObject::maxSize, an asset name that is absolute or climbs out of its folder.
Expected<AssetIndex> loadAssetIndex(const QString &id, const QString &path);

} // namespace Assets
