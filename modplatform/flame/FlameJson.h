#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModIndex.h"

#include <QJsonArray>
#include <QJsonObject>

// Readers of the CurseForge service's records. Errors name the offending key; reading stops at
// the first one.
namespace FlameJson {

// Fills pack from a project ("mod") object; fields read before a failing key stay written.
Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object);
// One file of a project. The download address is empty when the author does not allow
// downloads by other programs.
Expected<ModPlatform::IndexedVersion> readFileVersion(const QJsonObject &file);
// Replaces the pack's versions with the files, newest first; the pack is left as it was when
// any file cannot be read.
Expected<void> readFileVersions(ModPlatform::IndexedPack &pack, const QJsonArray &files);

} // namespace FlameJson

namespace ModPlatform {
// "client" 1, "server" 2, "both" 3, anything else 0 (unset); exact, case-sensitive.
SideSupport sideFromKeyword(const QString &keyword);
} // namespace ModPlatform
