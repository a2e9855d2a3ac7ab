#pragma once

#include "core/Expected.h"
#include "modplatform/ModIndex.h"

#include <QJsonObject>

// Readers of the CurseForge service's records.
namespace FlameJson {

// One file of a project ("data" of a file reply). The download address is empty when the
// author does not allow downloads by other programs.
Expected<ModPlatform::IndexedVersion> readFileVersion(const QJsonObject &file);

} // namespace FlameJson
