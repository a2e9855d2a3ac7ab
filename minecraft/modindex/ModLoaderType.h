#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include <array>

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

// The inverse, case-sensitive: 0 (no loader) for any other text, "datapack" included.
ModLoaderType modLoaderFromName(const QString &name);

// Every real loader, in the order sets are split: Quilt stands before Fabric, so a set holding
// both names Quilt first. The data-pack pseudo-loader is left out.
inline constexpr std::array<ModLoaderType, 11> modLoaderOrder = {
    NeoForge, Forge, Cauldron, LiteLoader, Quilt, Fabric, Babric, BTA, LegacyFabric, Ornithe, Rift,
};

// The single loaders held by the set, in modLoaderOrder; never the data-pack flag.
QList<ModLoaderType> splitModLoaders(ModLoaderTypes types);

} // namespace ModPlatform

Q_DECLARE_OPERATORS_FOR_FLAGS(ModPlatform::ModLoaderTypes)
