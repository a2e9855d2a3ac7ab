#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Path prefixes of files being written right now. A save file holds its prefix while it lives,
// so a folder scanner can skip the half-written temporary file beside its target.
// Shared by all threads; one mutex guards the counts.
class SavePathRegistry {
public:
    void holdSavePath(const QString &prefix);
    void releaseSavePath(const QString &prefix);
    bool isSavePathBusy(const QString &path) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, qint32> m_holders;
};
