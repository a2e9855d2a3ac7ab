/*
 * Works out the mod loaders of a profile in two forms, as flags and as an ordered list. The flags
 * take two steps, installed and then compatible, while entries collects and widens in one go. Both
 * forms apply the same two widening rules separately, so a change to a rule has to be made in both
 * places.
 */
#include "minecraft/profile/LoaderFlags.h"

#include "minecraft/ModLoaderComponents.h"
#include "minecraft/profile/PackProfile.h"

namespace LoaderFlags {

namespace {

// The one game version on which NeoForge still loads Forge mods.
const QString forgeCompatibleGameVersion = QStringLiteral("1.20.1");

QString gameVersionOf(const PackProfile &profile)
{
    return profile.versionOfComponent(QStringLiteral("net.minecraft"));
}

} // namespace

std::optional<ModPlatform::ModLoaderTypes> installed(const PackProfile &profile)
{
    std::optional<ModPlatform::ModLoaderTypes> flags;
    for (auto it = ModLoaderComponents::table.cbegin(); it != ModLoaderComponents::table.cend(); ++it) {
        const Component::Ptr component = profile.findComponent(it.key());
        if (!component || !component->isEnabled())
            continue;
        // The first match turns "no value" into an empty set before adding its flag; later matches
        // add to that set.
        flags = flags.value_or(ModPlatform::ModLoaderTypes()) | it.value().loader;
    }
    return flags;
}

std::optional<ModPlatform::ModLoaderTypes> compatible(std::optional<ModPlatform::ModLoaderTypes> installed,
                                                      const QString &gameVersion)
{
    if (!installed)
        return std::nullopt;
    ModPlatform::ModLoaderTypes flags = *installed;
    // Quilt alone becomes Quilt and Fabric. NeoForge gains Forge on "1.20.1" but stays alone on
    // "1.20.4".
    if (flags.testFlag(ModPlatform::Quilt))
        flags |= ModPlatform::Fabric;
    if (gameVersion == forgeCompatibleGameVersion && flags.testFlag(ModPlatform::NeoForge))
        flags |= ModPlatform::Forge;
    return flags;
}

QList<ModPlatform::ModLoaderType> entries(const PackProfile &profile)
{
    QList<ModPlatform::ModLoaderType> loaders;
    for (int row = 0; row < profile.rowCount(); ++row) {
        const Component::Ptr component = profile.componentAt(row);
        const auto known = ModLoaderComponents::table.constFind(component->uid());
        if (known != ModLoaderComponents::table.cend() && component->isEnabled())
            loaders.append(known.value().loader);
    }
    // Added loaders go behind the installed ones, and the contains checks keep a loader from being
    // listed a second time.
    if (loaders.contains(ModPlatform::Quilt) && !loaders.contains(ModPlatform::Fabric))
        loaders.append(ModPlatform::Fabric);
    if (gameVersionOf(profile) == forgeCompatibleGameVersion && loaders.contains(ModPlatform::NeoForge)
        && !loaders.contains(ModPlatform::Forge))
        loaders.append(ModPlatform::Forge);
    return loaders;
}

} // namespace LoaderFlags
