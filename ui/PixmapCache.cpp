#include "ui/PixmapCache.h"

#include "minecraft/resources/ResourceImageCache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The registered cache; workers read it, so it is only touched under the lock.
std::mutex &pixmapCacheLock()
{
    static std::mutex lock;
    return lock;
}

PixmapCache *&current()
{
    static PixmapCache *cache = nullptr;
    return cache;
}

// The answer a worker waits for. Shared, so a GUI-thread call that runs after the worker gave up
// writes into memory that still exists.
template <typename Result>
struct PixmapCacheAnswer {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    Result value{};
};

constexpr int pixmapCacheLimitCeiling = 0x1FFFFFFF;

} // namespace

PixmapCache::PixmapCache(QObject *parent, std::chrono::milliseconds workerWaitLimit)
    : QObject(parent), m_workerWaitLimit(workerWaitLimit)
{
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { *m_stopping = true; });
}

PixmapCache::~PixmapCache()
{
    bool wasCurrent = false;
    {
        const std::lock_guard lock(pixmapCacheLock());
        *m_stopping = true;
        wasCurrent = current() == this;
        if (wasCurrent)
            current() = nullptr;
    }
    if (wasCurrent)
        ResourceImageCache::setBackend({});
}

PixmapCache *PixmapCache::instance()
{
    const std::lock_guard lock(pixmapCacheLock());
    return current();
}

void PixmapCache::setInstance(PixmapCache *cache)
{
    {
        const std::lock_guard lock(pixmapCacheLock());
        current() = cache;
    }
    // The images of mods and packs go through this cache too, so their readers, which hold the
    // resource's lock, never wait on the GUI thread without end.
    if (!cache) {
        ResourceImageCache::setBackend({});
        return;
    }
    ResourceImageCache::setBackend({&PixmapCache::storePixmap, &PixmapCache::findPixmap, &PixmapCache::dropPixmap,
                                    &PixmapCache::noteEvictionMiss});
}

template <typename Result, typename Call>
Result PixmapCache::onGuiThread(Call call)
{
    std::unique_lock instanceLock(pixmapCacheLock());
    PixmapCache *cache = current();
    if (!cache)
        return Result{};
    if (QThread::currentThread() == cache->thread()) {
        // Only this thread destroys the cache, so it stays while the call runs.
        instanceLock.unlock();
        return call(cache);
    }
    const std::shared_ptr<std::atomic_bool> stopping = cache->m_stopping;
    if (*stopping)
        return Result{};

    // Posted under the lock, so the cache cannot go before the call is queued; if it goes
    // afterwards, Qt drops the call and the stop flag ends the wait.
    auto answer = std::make_shared<PixmapCacheAnswer<Result>>();
    QMetaObject::invokeMethod(cache, [cache, call, answer] {
        Result value = call(cache);
        const std::lock_guard lock(answer->mutex);
        answer->value = std::move(value);
        answer->done = true;
        answer->ready.notify_all();
    }, Qt::QueuedConnection);
    const auto deadline = std::chrono::steady_clock::now() + cache->m_workerWaitLimit;
    instanceLock.unlock();

    // Short slices, so that the stop flag is seen soon after it is set.
    std::unique_lock lock(answer->mutex);
    while (!answer->done) {
        if (*stopping || std::chrono::steady_clock::now() >= deadline)
            return Result{};
        answer->ready.wait_for(lock, std::chrono::milliseconds(20));
    }
    return answer->value;
}

QPixmapCache::Key PixmapCache::storePixmap(const QPixmap &pixmap)
{
    return onGuiThread<QPixmapCache::Key>([pixmap](PixmapCache *cache) { return cache->_insert(pixmap); });
}

bool PixmapCache::dropPixmap(const QPixmapCache::Key &key)
{
    return onGuiThread<bool>([key](PixmapCache *cache) { return cache->_remove(key); });
}

bool PixmapCache::findPixmap(const QPixmapCache::Key &key, QPixmap *pixmap)
{
    // The pixmap is filled on the worker's side, so a late answer never writes into it.
    struct Found {
        bool found = false;
        QPixmap pixmap;
    };
    const Found found = onGuiThread<Found>([key](PixmapCache *cache) {
        Found result;
        result.found = cache->_find(key, &result.pixmap);
        return result;
    });
    if (found.found && pixmap)
        *pixmap = found.pixmap;
    return found.found;
}

bool PixmapCache::noteEvictionMiss()
{
    return onGuiThread<bool>([](PixmapCache *cache) { return cache->_markCacheMissByEviciton(); });
}

int PixmapCache::_cacheLimit()
{
    return QPixmapCache::cacheLimit();
}

bool PixmapCache::_clear()
{
    QPixmapCache::clear();
    return true;
}

bool PixmapCache::_find(const QString &key, QPixmap *pixmap)
{
    return QPixmapCache::find(key, pixmap);
}

bool PixmapCache::_find(const QPixmapCache::Key &key, QPixmap *pixmap)
{
    return QPixmapCache::find(key, pixmap);
}

bool PixmapCache::_insert(const QString &key, const QPixmap &pixmap)
{
    return QPixmapCache::insert(key, pixmap);
}

QPixmapCache::Key PixmapCache::_insert(const QPixmap &pixmap)
{
    return QPixmapCache::insert(pixmap);
}

bool PixmapCache::_remove(const QString &key)
{
    QPixmapCache::remove(key);
    return true;
}

bool PixmapCache::_remove(const QPixmapCache::Key &key)
{
    QPixmapCache::remove(key);
    return true;
}

bool PixmapCache::_replace(const QPixmapCache::Key &key, const QPixmap &pixmap)
{
    if (!key.isValid())
        return false;
    dropPixmap(key);
    return storePixmap(pixmap).isValid();
}

bool PixmapCache::_setCacheLimit(int n)
{
    QPixmapCache::setCacheLimit(n);
    return true;
}

bool PixmapCache::_markCacheMissByEviciton()
{
    const QTime now = QTime::currentTime();
    if (m_lastEvictionMiss.isValid()) {
        if (m_lastEvictionMiss.msecsTo(now) >= 1000)
            m_fastEvictionCount = 0;
        else
            ++m_fastEvictionCount;
    }
    m_lastEvictionMiss = now;
    if (m_fastEvictionCount < m_fastEvictionThreshold)
        return false;

    int newLimit = QPixmapCache::cacheLimit() + 10240;
    if (unsigned(newLimit) < unsigned(pixmapCacheLimitCeiling)) {
        qDebug() << m_fastEvictionCount
                 << "pixmap cache misses by eviction happened too fast, increasing cache size to" << newLimit;
    } else {
        newLimit = pixmapCacheLimitCeiling;
        qDebug() << m_fastEvictionCount
                 << "pixmap cache misses by eviction happened too fast, doing nothing as the cache size reached it's "
                    "limit";
    }
    QPixmapCache::setCacheLimit(newLimit);
    m_fastEvictionCount = 0;
    return true;
}

bool PixmapCache::_setFastEvictionThreshold(int threshold)
{
    m_fastEvictionThreshold = threshold;
    return true;
}
