/*
 * Reads instance settings on a pool thread and hands them to the owner in batches. The worker
 * announces the ids it found, then fills a mutex-guarded queue and posts a notice when the queue
 * stops being empty. The owner answers by calling take() until it returns nothing, and isDone()
 * tells whether more can come.
 */
#include "minecraft/instances/discovery/InstanceListLoader.h"

#include "core/files/FileSystem.h"
#include "minecraft/instances/discovery/InstanceDiscovery.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

#include <utility>

InstanceListLoader::InstanceListLoader(const QStringList &roots, const QSet<QString> &skip, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_reading = QtConcurrent::run(QThreadPool::globalInstance(), [this, shared = m_shared, roots, skip] {
        read(this, shared, roots, skip);
    });
}

InstanceListLoader::~InstanceListLoader()
{
    // Set before the wait, which would otherwise last until every entry was read; a scan under way
    // still runs to its end.
    m_shared->cancelled.store(true);
    m_reading.waitForFinished();
}

void InstanceListLoader::read(InstanceListLoader *loader, const std::shared_ptr<Shared> &shared,
                              const QStringList &roots, const QSet<QString> &skip)
{
    // The loader lives until this ends (its destructor waits), and what is posted to it is
    // dropped with it.
    const auto post = [loader](auto call) { QMetaObject::invokeMethod(loader, std::move(call), Qt::QueuedConnection); };
    QHash<QString, QString> rootOfId;
    const QStringList ids = InstanceDiscovery::scan(roots, rootOfId);
    post([loader, ids, rootOfId] { emit loader->discovered(ids, rootOfId); });
    for (const QString &id : ids) {
        if (shared->cancelled.load())
            return;
        if (skip.contains(id))
            continue;
        Entry entry;
        entry.id = id;
        entry.instanceRoot = FS::joinPaths(rootOfId.value(id), id);
        // Loaded before the lock is taken, so take() does not wait for the disk.
        entry.settings = INISettingsObject::load(FS::joinPaths(entry.instanceRoot, QStringLiteral("instance.cfg")));
        const QMutexLocker locker(&shared->mutex);
        shared->entries.push_back(std::move(entry));
        // The owner empties the queue before it waits for more: one notice per refill is enough.
        if (shared->entries.size() == 1)
            post([loader] { emit loader->readyRead(); });
    }
    const QMutexLocker locker(&shared->mutex);
    // The notice that follows is posted even if every id was skipped, so the owner still learns of
    // the end.
    shared->finished = true;
    post([loader] { emit loader->readyRead(); });
}

std::vector<InstanceListLoader::Entry> InstanceListLoader::take(int max)
{
    std::vector<Entry> taken;
    const QMutexLocker locker(&m_shared->mutex);
    // With five entries queued and max 2, calls give 2, 2 and 1; after the first, three remain and
    // the next push posts no notice.
    while (!m_shared->entries.empty() && int(taken.size()) < max) {
        taken.push_back(std::move(m_shared->entries.front()));
        m_shared->entries.pop_front();
    }
    return taken;
}

bool InstanceListLoader::isDone() const
{
    const QMutexLocker locker(&m_shared->mutex);
    return m_shared->finished && m_shared->entries.empty();
}
