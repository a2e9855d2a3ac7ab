#include "minecraft/packs/PackImage.h"

#include "minecraft/resources/ResourceImageCache.h"

#include <QDebug>
#include <QImage>
#include <QMutexLocker>

namespace PackImage {

QPixmap lookup(const QPixmapCache::Key &key, bool &cached, QSize size, Qt::AspectRatioMode mode,
               const std::function<void()> &reload)
{
    const auto found = [&key, size, mode](QPixmap &image) {
        if (!ResourceImageCache::findPixmap(key, image))
            return false;
        if (!size.isNull())
            image = image.scaled(size, mode, Qt::SmoothTransformation);
        return true;
    };
    QPixmap image;
    if (found(image) || !cached)
        return image;
    ResourceImageCache::markCacheMissByEviction();
    reload();
    if (found(image))
        return image;
    // The reload found no usable image: the file went, or its image was spoiled since.
    cached = false;
    return {};
}

void logEviction(const QString &kind, const QString &name)
{
    qDebug().noquote() << kind << name << "Had it's image evicted from the cache. reloading...";
}

bool store(const QByteArray &bytes, QMutex &lock, QPixmapCache::Key &key, bool &cached)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        qWarning() << "Failed to parse pack.png.";
        return false;
    }
    QMutexLocker locker(&lock);
    if (key.isValid())
        ResourceImageCache::dropPixmap(key);
    key = ResourceImageCache::storePixmap(
        QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    cached = true;
    return true;
}

} // namespace PackImage
