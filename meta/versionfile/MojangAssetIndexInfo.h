#pragma once

#include "meta/versionfile/MojangDownloadInfo.h"

#include <QString>

#include <memory>

// The asset index a game version uses: where to fetch it and its name.
struct MojangAssetIndexInfo : MojangDownloadInfo {
    using Ptr = std::shared_ptr<MojangAssetIndexInfo>;

    qint32 totalSize = 0;
    QString id;
    // Read from a version file. A record made from an id alone is not, and is never written.
    bool known = false;

    // A record of the id alone, at the vendor's address for that index; sizes and checksum
    // unknown.
    static Ptr fromId(const QString &id);
};
