/*
 * Counts the holders of each path prefix under one mutex, so writers sharing a prefix keep it busy
 * until the last one releases it.
 */
#include "core/files/SavePathRegistry.h"

#include <QMutexLocker>

void SavePathRegistry::holdSavePath(const QString &prefix)
{
    QMutexLocker lock(&m_mutex);
    ++m_holders[prefix];
}

void SavePathRegistry::releaseSavePath(const QString &prefix)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_holders.find(prefix);
    if (it != m_holders.end() && *it >= 2)
        --*it;
    else
        m_holders.remove(prefix);
}

bool SavePathRegistry::isSavePathBusy(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        // A plain text test: the held prefix "/x/a." also covers "/x/a.Ab12Cd".
        if (it.value() > 0 && path.startsWith(it.key(), Qt::CaseSensitive))
            return true;
    }
    return false;
}
