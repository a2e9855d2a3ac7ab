#include "minecraft/auth/AuthParsers.h"

// The game's texture host over HTTPS.
#define TEXTURE_HOST "https://textures.minecraft.net"

namespace AuthParsers {

const QString defaultClassicSkinUrl = QStringLiteral(
    TEXTURE_HOST "/texture/1a4af718455d4aab528e7a61f86fa25e6a369d1768dcb13f7df319a713eb810b");
const QString defaultSlimSkinUrl = QStringLiteral(
    TEXTURE_HOST "/texture/83cee5ca6afcdb171285aa00e8049c297b2dbeba0efb8ff970a5677a1b644032");

} // namespace AuthParsers

#undef TEXTURE_HOST
