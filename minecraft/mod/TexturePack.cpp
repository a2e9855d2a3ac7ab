/*
 * Fetches the pack's image through PackImage::lookup, handing it a callback that logs an eviction
 * and loads the image.
 */
#include "minecraft/mod/TexturePack.h"

#include "minecraft/mod/PackImage.h"
#include "minecraft/mod/TexturePackUtils.h"

QPixmap TexturePack::packImage(QSize size, Qt::AspectRatioMode mode)
{
    return PackImage::lookup(imageKey, imageCached, size, mode, [this] {
        PackImage::logEviction(QStringLiteral("Texture Pack"), displayName());
        TexturePackUtils::loadPackImage(*this);
    });
}
