/*
 * Builds the fixed record of each mod platform's download page, anew at each call. The icon's
 * theme name need not match the id: "flame" goes with "curseforge".
 */
#include "modplatform/ProviderInfo.h"

namespace ModPlatform {

ProviderInfo modrinthProviderInfo()
{
    return {QStringLiteral("Modrinth"), QIcon::fromTheme(QStringLiteral("modrinth")),
            QStringLiteral("modrinth"), QStringLiteral("ModrinthPacks"), QStringLiteral("Modrinth")};
}

ProviderInfo curseForgeProviderInfo()
{
    return {QStringLiteral("CurseForge"), QIcon::fromTheme(QStringLiteral("flame")),
            QStringLiteral("curseforge"), QStringLiteral("FlameMods"), QStringLiteral("Flame")};
}

} // namespace ModPlatform
