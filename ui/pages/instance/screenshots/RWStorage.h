#pragma once

#include <QHash>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QSet>
#include <QWriteLocker>

#include <optional>

// A map shared between the interface thread and worker threads, every access under one
// read-write lock. A stale entry keeps its value (still returned) until it is stored again.
template <typename K, typename V>
class RWStorage {
public:
    void store(const K &key, const V &value)
    {
        QWriteLocker locker(&m_lock);
        m_cache.insert(key, value);
        m_stale.remove(key);
    }

    std::optional<V> lookup(const K &key) const
    {
        QReadLocker locker(&m_lock);
        const auto it = m_cache.constFind(key);
        if (it == m_cache.constEnd())
            return std::nullopt;
        return *it;
    }

    bool needsRefresh(const K &key) const
    {
        QReadLocker locker(&m_lock);
        return !m_cache.contains(key) || m_stale.contains(key);
    }

    void markStale(const K &key)
    {
        QWriteLocker locker(&m_lock);
        if (m_cache.contains(key))
            m_stale.insert(key);
    }

private:
    mutable QReadWriteLock m_lock;
    QHash<K, V> m_cache;
    QSet<K> m_stale;
};
