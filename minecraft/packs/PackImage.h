#pragma once

#include <QByteArray>
#include <QMutex>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>
#include <QString>

#include <functional>

// The image of a data, resource or texture pack ("pack.png") in the program's pixmap cache.
namespace PackImage {

// "pack.png" of a real pack is a few kilobytes; a larger entry or file is not read.
inline constexpr qsizetype imageLimit = 4 * 1024 * 1024;
// "pack.mcmeta" and "pack.txt" are smaller still.
inline constexpr qsizetype descriptorLimit = 1024 * 1024;

// The cached image scaled to size (unscaled for a null size). When the cache evicted it (cached
// set, key gone), reload runs once and the cache is asked again; a reload that stored nothing
// clears cached, so a pack whose image went away is not read again on every paint.
QPixmap lookup(const QPixmapCache::Key &key, bool &cached, QSize size, Qt::AspectRatioMode mode,
               const std::function<void()> &reload);
void logEviction(const QString &kind, const QString &name);

// Decodes the bytes and caches the image scaled to fit 64 x 64, replacing the pack's old entry
// under lock; the cache itself is called with the lock released. False when the bytes are no image. The key is invalid afterwards when the
// cache refused the entry.
bool store(const QByteArray &bytes, QMutex &lock, QPixmapCache::Key &key, bool &cached);

} // namespace PackImage
