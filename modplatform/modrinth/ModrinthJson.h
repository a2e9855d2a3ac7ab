#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModIndex.h"

#include <QJsonObject>
#include <QString>

// Readers of Modrinth's project and version objects. They only read: no network, no disk.
// Errors name the offending key in single quotes.
namespace ModrinthJson {

// A search hit or a full project, its extra information included.
Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object);
Expected<void> readExtraInfo(ModPlatform::IndexedPack &pack, const QJsonObject &object);
// One version; preferredHashType and loaderName may be empty. A version without game
// versions, files or a download address reads as an empty version (no file id).
Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object, const QString &preferredHashType,
                                                  const QString &loaderName);
// "required" and "optional".
bool isSupportedSide(const QString &side);

} // namespace ModrinthJson
