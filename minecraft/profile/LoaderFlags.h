#pragma once

#include "minecraft/modindex/ModLoaderType.h"

#include <QList>
#include <QString>

#include <optional>

class PackProfile;

// Which mod loaders an instance runs, as the mod platforms are asked for files: the enabled
// components that are known loaders, widened by the loaders whose mods they load too.
namespace LoaderFlags {

// No value when no enabled component is a known loader.
std::optional<ModPlatform::ModLoaderTypes> installed(const PackProfile &profile);
// Quilt loads Fabric mods; NeoForge loads Forge mods on game version "1.20.1".
std::optional<ModPlatform::ModLoaderTypes> compatible(std::optional<ModPlatform::ModLoaderTypes> installed,
                                                      const QString &gameVersion);
// The installed loaders in list order, then those the compatibility rules add.
QList<ModPlatform::ModLoaderType> entries(const PackProfile &profile);

} // namespace LoaderFlags
