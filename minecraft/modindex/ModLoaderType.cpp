/*
 * Translates between single loader flags and their text ids, and breaks a flag set into single
 * loaders. Both the reverse lookup and the split walk modLoaderOrder, so a flag absent from that
 * array, as DataPack is, can be named but is neither looked up nor split out.
 */
#include "minecraft/modindex/ModLoaderType.h"

namespace ModPlatform {

QString modLoaderName(ModLoaderType type)
{
    switch (type) {
    case NeoForge: return QStringLiteral("neoforge");
    case Forge: return QStringLiteral("forge");
    case Cauldron: return QStringLiteral("cauldron");
    case LiteLoader: return QStringLiteral("liteloader");
    case Fabric: return QStringLiteral("fabric");
    case Quilt: return QStringLiteral("quilt");
    case DataPack: return QStringLiteral("datapack");
    case Babric: return QStringLiteral("babric");
    case BTA: return QStringLiteral("bta-babric");
    case LegacyFabric: return QStringLiteral("legacy-fabric");
    case Ornithe: return QStringLiteral("ornithe");
    case Rift: return QStringLiteral("rift");
    }
    return {};
}

ModLoaderType modLoaderFromName(const QString &name)
{
    // Matching goes through modLoaderName, so a new loader needs both its text there and an entry
    // in modLoaderOrder.
    for (const ModLoaderType type : modLoaderOrder)
        if (modLoaderName(type) == name)
            return type;
    return ModLoaderType(0);
}

QList<ModLoaderType> splitModLoaders(ModLoaderTypes types)
{
    QList<ModLoaderType> loaders;
    for (const ModLoaderType type : modLoaderOrder) {
        if (types.testFlag(type))
            loaders.append(type);
    }
    return loaders;
}

} // namespace ModPlatform
