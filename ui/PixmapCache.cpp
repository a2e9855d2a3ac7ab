#include "ui/PixmapCache.h"

#include <QPointer>

namespace {

QPointer<PixmapCache> &current()
{
    static QPointer<PixmapCache> cache;
    return cache;
}

} // namespace

PixmapCache::PixmapCache(QObject *parent) : QObject(parent) {}

PixmapCache::~PixmapCache() = default;

PixmapCache *PixmapCache::instance()
{
    return current();
}

void PixmapCache::setInstance(PixmapCache *cache)
{
    current() = cache;
}
