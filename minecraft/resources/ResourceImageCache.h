#pragma once

#include <QPixmap>
#include <QPixmapCache>

#include <functional>

// The program's pixmap cache as resources use it for their images. The cache belongs to the
// GUI thread and is reached from other threads through the one cross-thread cache the windows
// install, whose waits for the GUI thread are bounded: resources call these while holding their
// own locks, which the GUI thread may be waiting for. Without an installed cache, a call on the
// application's thread goes to Qt's cache directly and one from elsewhere reports failure at
// once; a resource then reads its image again when it is next painted.
namespace ResourceImageCache {

struct Backend {
    std::function<QPixmapCache::Key(const QPixmap &)> store;
    std::function<bool(const QPixmapCache::Key &, QPixmap *)> find;
    std::function<bool(const QPixmapCache::Key &)> drop;
    std::function<bool()> noteEvictionMiss;
};

// Installs the cross-thread cache; an empty backend removes it.
void setBackend(Backend backend);

// The new entry's key; not valid when the cache refused the pixmap or did not answer.
QPixmapCache::Key storePixmap(const QPixmap &pixmap);
bool findPixmap(const QPixmapCache::Key &key, QPixmap &pixmap);
void dropPixmap(const QPixmapCache::Key &key);
// Notes that an entry was asked for after the cache had evicted it; when that happens often,
// the cache is too small for the images on show and grows. Answers whether it grew.
bool markCacheMissByEviction();

} // namespace ResourceImageCache
