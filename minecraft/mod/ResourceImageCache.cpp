#include "minecraft/mod/ResourceImageCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Runs the call on the GUI thread. Without an application there is no GUI thread to go to,
// and the call runs where it is.
template <typename Call>
auto onImageCacheThread(Call call)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return call();
    decltype(call()) result{};
    QMetaObject::invokeMethod(application, [&result, &call] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Misses closer together than this mean the images on show do not fit.
constexpr qint64 imageCacheMissWindowMs = 5000;
constexpr int imageCacheLimitCapKb = 256 * 1024;

} // namespace

namespace ResourceImageCache {

QPixmapCache::Key storePixmap(const QPixmap &pixmap)
{
    return onImageCacheThread([&pixmap] { return QPixmapCache::insert(pixmap); });
}

bool findPixmap(const QPixmapCache::Key &key, QPixmap &pixmap)
{
    return onImageCacheThread([&key, &pixmap] { return QPixmapCache::find(key, &pixmap); });
}

void dropPixmap(const QPixmapCache::Key &key)
{
    onImageCacheThread([&key] {
        QPixmapCache::remove(key);
        return true;
    });
}

bool markCacheMissByEviction()
{
    return onImageCacheThread([] {
        static QElapsedTimer lastMiss;
        const bool close = lastMiss.isValid() && lastMiss.elapsed() < imageCacheMissWindowMs;
        lastMiss.start();
        const int limit = QPixmapCache::cacheLimit();
        if (!close || limit >= imageCacheLimitCapKb)
            return false;
        QPixmapCache::setCacheLimit(qMin(limit * 2, imageCacheLimitCapKb));
        return true;
    });
}

} // namespace ResourceImageCache
