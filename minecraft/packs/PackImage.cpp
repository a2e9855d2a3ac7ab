#include "minecraft/packs/PackImage.h"

#include "minecraft/resources/ResourceImageCache.h"

#include <QDebug>
#include <QImage>
#include <QMutexLocker>

#include <utility>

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
    // The cache is asked with the lock released: from a worker a call waits for the GUI thread,
    // which may be waiting for this lock to paint the pack.
    QPixmapCache::Key stored = ResourceImageCache::storePixmap(
        QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    {
        QMutexLocker locker(&lock);
        std::swap(stored, key);
        cached = true;
    }
    if (stored.isValid())
        ResourceImageCache::dropPixmap(stored);
    return true;
}

} // namespace PackImage
