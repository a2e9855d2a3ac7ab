/*
 * Ties mod loader component uids to loader types, in both directions. The table leads from a uid
 * to its loader and the uids it conflicts with, and packLoaderUid leads back from a loader to its
 * uid.
 */
#include "minecraft/ModLoaderComponents.h"

namespace ModLoaderComponents {

namespace {

constexpr QLatin1String neoForge("net.neoforged");
constexpr QLatin1String forge("net.minecraftforge");
constexpr QLatin1String fabric("net.fabricmc.fabric-loader");
constexpr QLatin1String quilt("org.quiltmc.quilt-loader");
// The uid under which the component metadata lists LiteLoader.
constexpr QLatin1String liteLoader("com.mumfrey.liteloader");

} // namespace

// Conflicts are listed on both sides, so a new pair needs two edits: forge names quilt, and quilt
// names forge.
const QMap<QString, Entry> table = {
    {neoForge, {ModPlatform::NeoForge, {forge, fabric, quilt}}},
    {forge, {ModPlatform::Forge, {neoForge, fabric, quilt}}},
    {fabric, {ModPlatform::Fabric, {forge, neoForge, quilt}}},
    {quilt, {ModPlatform::Quilt, {forge, neoForge, fabric}}},
    {liteLoader, {ModPlatform::LiteLoader, {}}},
};

QString packLoaderUid(ModPlatform::ModLoaderType loader)
{
    switch (loader) {
    case ModPlatform::NeoForge:
        return neoForge;
    case ModPlatform::Forge:
        return forge;
    case ModPlatform::Fabric:
        return fabric;
    case ModPlatform::Quilt:
        return quilt;
    default:
        return {};
    }
}

} // namespace ModLoaderComponents
