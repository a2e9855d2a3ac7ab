#include "meta/versionfile/MojangAssetIndexInfo.h"

MojangAssetIndexInfo::Ptr MojangAssetIndexInfo::fromId(const QString &id)
{
    auto info = std::make_shared<MojangAssetIndexInfo>();
    info->id = id;
    // The "legacy" index moved to the metadata host; the others stay where old game
    // versions were published.
    if (id == QLatin1String("legacy"))
        info->url = QStringLiteral("https://piston-meta.mojang.com/mc/assets/legacy/"
                                   "c0fd82e8ce9fbc93119e40d96d5a4e62cfa3f729/legacy.json");
    else
        info->url = QStringLiteral("https://s3.amazonaws.com/Minecraft.Download/indexes/") + id +
                    QStringLiteral(".json");
    return info;
}
