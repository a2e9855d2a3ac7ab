#include "minecraft/resources/ResourceImageCache.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <memory>

namespace {

QMutex backendLock;
std::shared_ptr<const ResourceImageCache::Backend> installedBackend;

std::shared_ptr<const ResourceImageCache::Backend> backend()
{
    const QMutexLocker locker(&backendLock);
    return installedBackend;
}

// Qt's cache may only be touched on the application's thread; without an application there
// is no such thread, and the caller's is used.
bool onCacheThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

} // namespace

namespace ResourceImageCache {

void setBackend(Backend backend)
{
    const QMutexLocker locker(&backendLock);
    if (backend.store && backend.find && backend.drop && backend.noteEvictionMiss)
        installedBackend = std::make_shared<const Backend>(std::move(backend));
    else
        installedBackend.reset();
}

QPixmapCache::Key storePixmap(const QPixmap &pixmap)
{
    if (const auto cache = backend())
        return cache->store(pixmap);
    return onCacheThread() ? QPixmapCache::insert(pixmap) : QPixmapCache::Key();
}

bool findPixmap(const QPixmapCache::Key &key, QPixmap &pixmap)
{
    if (const auto cache = backend())
        return cache->find(key, &pixmap);
    return onCacheThread() && QPixmapCache::find(key, &pixmap);
}

void dropPixmap(const QPixmapCache::Key &key)
{
    if (const auto cache = backend())
        cache->drop(key);
    else if (onCacheThread())
        QPixmapCache::remove(key);
}

bool markCacheMissByEviction()
{
    // Growing the cache is the installed cache's policy; without one the cache stays as it is.
    const auto cache = backend();
    return cache && cache->noteEvictionMiss();
}

} // namespace ResourceImageCache
