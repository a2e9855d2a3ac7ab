#pragma once

#include "core/tasks/Task.h"
#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/ModIndex.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

namespace Hashing {

// Hashes one file on the global thread pool; the hash arrives through resultsReady on the
// hasher's own thread. A file that gives no hash fails the task with "Empty hash!".
class Hasher : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<Hasher>;

    Hasher(const QString &path, Algorithm algorithm);
    // A running computation is cancelled and waited for: it never outlives its hasher.
    ~Hasher() override;

    QString path() const { return m_path; }
    Algorithm algorithm() const { return m_algorithm; }
    // Empty until the task succeeded.
    QString result() const { return m_result; }
    // Blocks until the computation on the pool has ended (at once when none runs), for an owner
    // that must not leave it running behind itself; abort() first to skip a file not yet begun.
    void waitForFinished();

public slots:
    bool abort() override;

signals:
    void resultsReady(const QString &hash);

protected:
    void executeTask() override;

private:
    void computationFinished();

    QString m_path;
    Algorithm m_algorithm;
    QString m_result;
    QFuture<QString> m_future;
    QFutureWatcher<QString> m_watcher;
};

// A hasher for algorithmFromName(typeName).
Hasher::Ptr hasherForTypeName(const QString &path, const QString &typeName);
// A hasher with the hash the platform names files by; null for an unknown platform.
Hasher::Ptr hasherForProvider(const QString &path, ModPlatform::ResourceProvider provider);

} // namespace Hashing
