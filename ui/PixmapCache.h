#pragma once

#include <QObject>
#include <QPixmap>
#include <QPixmapCache>
#include <QTime>

#include <atomic>
#include <chrono>
#include <memory>

// Makes Qt's process-wide pixmap cache, which belongs to the GUI thread, usable from any thread,
// and grows it when entries are evicted too quickly. One instance per run, registered with
// setInstance.
//
// A worker's call is carried to the GUI thread and waits for its answer, but never without end:
// the wait gives up after the worker wait limit, when the cache goes away and once the event
// loop has ended. The GUI thread may thus wait for a worker that is inside one of these calls.
class PixmapCache : public QObject {
    Q_OBJECT

public:
    explicit PixmapCache(QObject *parent = nullptr,
        std::chrono::milliseconds workerWaitLimit = std::chrono::milliseconds(2000));
    ~PixmapCache() override;

    // The cache made process-wide with setInstance; null before.
    static PixmapCache *instance();
    static void setInstance(PixmapCache *cache);

    // Callable from any thread; without a registered instance, or when the GUI thread does not
    // answer in time, they report failure (an invalid key, false).
    static QPixmapCache::Key storePixmap(const QPixmap &pixmap);
    static bool dropPixmap(const QPixmapCache::Key &key);
    static bool findPixmap(const QPixmapCache::Key &key, QPixmap *pixmap);
    static bool noteEvictionMiss();

public slots:
    int _cacheLimit();
    bool _clear();
    bool _find(const QString &key, QPixmap *pixmap);
    bool _find(const QPixmapCache::Key &key, QPixmap *pixmap);
    bool _insert(const QString &key, const QPixmap &pixmap);
    QPixmapCache::Key _insert(const QPixmap &pixmap);
    bool _remove(const QString &key);
    bool _remove(const QPixmapCache::Key &key);
    bool _replace(const QPixmapCache::Key &key, const QPixmap &pixmap);
    bool _setCacheLimit(int n);
    bool _markCacheMissByEviciton();
    bool _setFastEvictionThreshold(int threshold);

private:
    template <typename Result, typename Call>
    static Result onGuiThread(Call call);

    QTime m_lastEvictionMiss;
    int m_fastEvictionCount = 0;
    int m_fastEvictionThreshold = 15;
    std::chrono::milliseconds m_workerWaitLimit;
    // Set when the waits of workers must end: the cache is going or the event loop has ended.
    // Shared, as a waiting worker still reads it after the cache is gone.
    std::shared_ptr<std::atomic_bool> m_stopping = std::make_shared<std::atomic_bool>(false);
};
