#include "minecraft/world/WorldTask.h"

#include "minecraft/world/WorldList.h"

#include <QThreadPool>
#include <QtConcurrent>

WorldTask::WorldTask(WorldList *list) : Task(true), m_list(list) {}

WorldTask::~WorldTask()
{
    m_watcher.disconnect(this);
    // The work changes files the user cares about: it is let finish, never cut off halfway.
    m_job.waitForFinished();
}

void WorldTask::startJob(const QString &status, const QString &details, std::function<void()> work,
                         std::function<void()> done)
{
    setStatus(status);
    setDetails(details);
    if (progressCurrent() != 0 || progressTotal() != 0)
        setProgress(0, 0);
    m_watcher.disconnect(this);
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, std::move(done));
    m_job = QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
    m_watcher.setFuture(m_job);
}
