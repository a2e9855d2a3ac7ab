/*
 * Runs one file hash as a task. executeTask starts the work on the pool, and the watcher brings
 * its end back to computationFinished, which settles the task as aborted, failed or succeeded. The
 * two functions at the end choose the algorithm by name or by platform.
 */
#include "minecraft/modindex/Hasher.h"

#include <QDebug>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

namespace Hashing {

Hasher::Hasher(const QString &path, Algorithm algorithm) : m_path(path), m_algorithm(algorithm)
{
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this, &Hasher::computationFinished);
}

Hasher::~Hasher()
{
    // Disconnected first, so that ending the computation cannot call back into a hasher being
    // destroyed.
    m_watcher.disconnect(this);
    m_future.cancel();
    m_future.waitForFinished();
}

void Hasher::executeTask()
{
    m_result.clear();
    setAbortable(true);
    // The worker holds its own copies: nothing of the hasher is shared with the pool thread.
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [path = m_path, algorithm = m_algorithm] {
        QFile file(path);
        return hash(&file, algorithm);
    });
    m_watcher.setFuture(m_future);
}

void Hasher::waitForFinished()
{
    m_future.waitForFinished();
}

bool Hasher::abort()
{
    // Once the computation has ended, its outcome stands, even if computationFinished has not run
    // yet.
    if (!isRunning() || m_future.isFinished())
        return false;
    // The task itself is reported as aborted later, by computationFinished.
    m_future.cancel();
    return true;
}

void Hasher::computationFinished()
{
    setAbortable(false);
    // Checked before the result is read, because a cancelled future may hold none.
    if (m_future.isCanceled()) {
        emitAborted();
        return;
    }
    const QString result = m_future.resultCount() > 0 ? m_future.result() : QString();
    if (result.isEmpty()) {
        emitFailed(QStringLiteral("Empty hash!"));
        return;
    }
    m_result = result;
    emit resultsReady(m_result);
    emitSucceeded();
}

Hasher::Ptr hasherForTypeName(const QString &path, const QString &typeName)
{
    return Hasher::Ptr(new Hasher(path, algorithmFromName(typeName)));
}

Hasher::Ptr hasherForProvider(const QString &path, ModPlatform::ResourceProvider provider)
{
    switch (provider) {
    case ModPlatform::ResourceProvider::MODRINTH:
        return hasherForTypeName(path, ModPlatform::providerHashTypes(provider).first());
    case ModPlatform::ResourceProvider::FLAME:
        // Named outright, since the platform's own list starts with sha1.
        return hasherForTypeName(path, QStringLiteral("murmur2"));
    }
    qCritical() << "[Hashing]" << "Unrecognized mod platform!";
    return {};
}

} // namespace Hashing
