#pragma once

#include <QString>

// Readers of the replies of the login and game services.
namespace AuthParsers {

// Texture addresses of the two default skins, for a profile that carries no skin.
extern const QString defaultClassicSkinUrl;
extern const QString defaultSlimSkinUrl;

} // namespace AuthParsers
