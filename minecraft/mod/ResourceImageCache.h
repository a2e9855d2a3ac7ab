#pragma once

#include <QPixmap>
#include <QPixmapCache>

// The program's pixmap cache as resources use it for their images. The cache belongs to the
// GUI thread; each call made elsewhere is carried there and waits for its answer.
namespace ResourceImageCache {

// The new entry's key; not valid when the cache refused the pixmap.
QPixmapCache::Key storePixmap(const QPixmap &pixmap);
bool findPixmap(const QPixmapCache::Key &key, QPixmap &pixmap);
void dropPixmap(const QPixmapCache::Key &key);
// Notes that an entry was asked for after the cache had evicted it; when that happens often,
// the cache is too small for the images on show and grows. Answers whether it grew.
bool markCacheMissByEviction();

} // namespace ResourceImageCache
