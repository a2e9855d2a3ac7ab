#include "core/archive/ArchiveTask.h"

#include <QThreadPool>
#include <QtConcurrent>

namespace ZLRZip {

// One run of the work. Running becomes Cancelled (abort, destruction) or Committed (the work's
// own last step), whichever comes first; the other is refused.
struct ArchiveTask::Worker::Run {
    enum State { Running, Cancelled, Committed };
    std::atomic<int> state{Running};

    bool moveTo(State next)
    {
        int expected = Running;
        return state.compare_exchange_strong(expected, next);
    }
};

ArchiveTask::Worker::Worker(Task *task, std::shared_ptr<Run> run) : m_task(task), m_run(std::move(run)) {}

bool ArchiveTask::Worker::cancelled() const
{
    return m_run->state.load() == Run::Cancelled;
}

bool ArchiveTask::Worker::commit() const
{
    return m_run->moveTo(Run::Committed) || m_run->state.load() == Run::Committed;
}

void ArchiveTask::Worker::setStatus(const QString &status) const
{
    Task *task = m_task;
    QMetaObject::invokeMethod(task, [task, status] { task->setStatus(status); }, Qt::QueuedConnection);
}

void ArchiveTask::Worker::setProgress(qint64 current, qint64 total) const
{
    Task *task = m_task;
    QMetaObject::invokeMethod(
        task, [task, current, total] { task->setProgress(current, total); }, Qt::QueuedConnection);
}

void ArchiveTask::Worker::addWarning(const QString &warning) const
{
    Task *task = m_task;
    QMetaObject::invokeMethod(task, [task, warning] { task->addWarning(warning); }, Qt::QueuedConnection);
}

ArchiveTask::ArchiveTask(bool debug) : Task(debug) {}

ArchiveTask::~ArchiveTask()
{
    m_watcher.disconnect(this);
    if (m_run)
        m_run->moveTo(Worker::Run::Cancelled);
    // Work still queued is dropped; running work stops at its next look at the flag.
    m_future.cancel();
    m_future.waitForFinished();
}

bool ArchiveTask::abort()
{
    if (!m_run || !m_future.isRunning() || !m_run->moveTo(Worker::Run::Cancelled))
        return false;
    m_future.cancel();
    return true;
}

void ArchiveTask::startWork(Work work)
{
    m_run = std::make_shared<Worker::Run>();
    const Worker worker(this, m_run);
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [worker, work = std::move(work)] {
        if (worker.cancelled())
            return Expected<void>(Unexpected(QStringLiteral("Cancelled")));
        return work(worker);
    });
    connect(&m_watcher, &QFutureWatcher<Expected<void>>::finished, this, &ArchiveTask::finish);
    m_watcher.setFuture(m_future);
}

void ArchiveTask::finish()
{
    disconnect(&m_watcher, nullptr, this, nullptr);
    // Cancelled work may have returned anything, or nothing when it never ran.
    if (m_future.isCanceled() || m_run->state.load() == Worker::Run::Cancelled) {
        discardResult();
        emitAborted();
        return;
    }
    const auto result = m_future.result();
    if (!result) {
        discardResult();
        emitFailed(result.error());
        return;
    }
    emitSucceeded();
}

} // namespace ZLRZip
