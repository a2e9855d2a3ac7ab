#pragma once

#include <QFlags>
#include <QString>

namespace ModPlatform {

// One mod loader; a value has exactly one bit set.
enum ModLoaderType : quint16 {
    NeoForge = 1 << 0,
    Forge = 1 << 1,
    Cauldron = 1 << 2,
    LiteLoader = 1 << 3,
    Fabric = 1 << 4,
    Quilt = 1 << 5,
    DataPack = 1 << 6,
    Babric = 1 << 7,
    BTA = 1 << 8,
    LegacyFabric = 1 << 9,
    Ornithe = 1 << 10,
    Rift = 1 << 11,
};
Q_DECLARE_FLAGS(ModLoaderTypes, ModLoaderType)

// The loader's id ("neoforge", "fabric", "bta-babric", ...); empty for any other value.
QString modLoaderName(ModLoaderType type);

} // namespace ModPlatform

Q_DECLARE_OPERATORS_FOR_FLAGS(ModPlatform::ModLoaderTypes)
