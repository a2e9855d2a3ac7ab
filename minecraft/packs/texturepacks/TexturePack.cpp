/*
 * Serves the pack's image through PackImage::lookup, with a callback that logs the eviction and
 * has "pack.png" read again.
 */
#include "minecraft/packs/texturepacks/TexturePack.h"

#include "minecraft/packs/PackImage.h"
#include "minecraft/packs/texturepacks/TexturePackUtils.h"

QPixmap TexturePack::packImage(QSize size, Qt::AspectRatioMode mode)
{
    return PackImage::lookup(imageKey, imageCached, size, mode, [this] {
        PackImage::logEviction(QStringLiteral("Texture Pack"), displayName());
        TexturePackUtils::loadPackImage(*this);
    });
}
