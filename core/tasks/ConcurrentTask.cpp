#include "core/tasks/ConcurrentTask.h"

#include <QMetaObject>

ConcurrentTask::ConcurrentTask(const QString &name, int limit) : Task(true), m_limit(limit)
{
    setObjectName(name);
}

ConcurrentTask::~ConcurrentTask()
{
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

void ConcurrentTask::queueSubtask(Task::Ptr task)
{
    m_queue.append(std::move(task));
}

int ConcurrentTask::totalSize() const
{
    return int(m_queue.size() + m_running.size() + m_done.size());
}

bool ConcurrentTask::abort()
{
    m_queue.clear();

    // With nothing running, the abort ends the run itself, through the normal end protocol:
    // the state becomes Aborted, so a scheduling step still waiting in the event loop finds the
    // task ended and cannot end it a second time. A task that is not running has nothing to end.
    if (m_running.isEmpty()) {
        if (isRunning())
            emitAborted();
        return true;
    }

    // A subtask may end inside its abort and leave the running set; ask over a copy.
    const QList<Task::Ptr> running = m_running.values();
    bool allAborted = true;
    for (const auto &task : running) {
        // This task reports its own abort below; the subtask's must not count as a failure.
        disconnect(task.get(), &Task::aborted, this, nullptr);
        allAborted = task->abort() && allAborted;
    }
    // Subtasks that are no longer running (aborted, or never started) leave the running set, so
    // a later run after clear() is not left waiting for them. One that refused stays and still
    // reports its end.
    for (const auto &task : running) {
        if (task->isRunning())
            continue;
        disconnect(task.get(), nullptr, this, nullptr);
        m_running.remove(task.get());
        m_stepRecords.remove(task->uuid());
    }
    if (allAborted)
        emitAborted();
    else
        emitFailed(tr("Failed to abort all running tasks."));
    return allAborted;
}

void ConcurrentTask::clear()
{
    m_done.clear();
    m_failed.clear();
    m_queue.clear();
    m_stepRecords.clear();
    m_progress = 0;
}

void ConcurrentTask::executeTask()
{
    for (int i = 0; i < m_limit; ++i)
        scheduleNextSubTask();
}

void ConcurrentTask::scheduleNextSubTask()
{
    QMetaObject::invokeMethod(this, &ConcurrentTask::executeNextSubTask, Qt::QueuedConnection);
}

void ConcurrentTask::executeNextSubTask()
{
    if (!isRunning())
        return;
    if (!hasFreeSlot())
        return;
    if (!m_queue.isEmpty()) {
        launchSubtask(m_queue.takeFirst());
        return;
    }
    if (!m_running.isEmpty())
        return; // the end of a running subtask schedules the next step
    endWithOutcome();
}

// Reasons come from each subtask's stored failure reason, not from its failed signal.
void ConcurrentTask::endWithOutcome()
{
    if (m_failed.isEmpty()) {
        emitSucceeded();
        return;
    }
    // Each subtask logged its own failure where it happened.
    setFailureLoggedElsewhere();
    if (m_failed.size() == 1) {
        const QString reason = m_failed.cbegin().value()->failReason();
        emitFailed(reason.isEmpty() ? tr("Task failed") : reason);
        return;
    }
    QStringList reasons;
    for (const auto &task : std::as_const(m_failed)) {
        if (!task->failReason().isEmpty())
            reasons.append(task->failReason());
    }
    if (reasons.isEmpty())
        emitFailed(tr("Multiple subtasks failed"));
    else
        emitFailed(tr("Multiple subtasks failed\n%1").arg(reasons.join(QLatin1Char('\n'))));
}

void ConcurrentTask::launchSubtask(Task::Ptr task, StartMode mode)
{
    connectSubtask(task);
    m_running.insert(task.get(), task);

    auto record = std::make_shared<TaskStepProgress>();
    record->uuid = task->uuid();
    m_stepRecords.insert(record->uuid, record);

    refreshState();
    if (mode == StartMode::Now) {
        task->start();
        return;
    }
    // An abort may come between this launch and the queued start; a subtask whose composite
    // has ended by then never starts.
    QMetaObject::invokeMethod(
        this,
        [this, task] {
            if (isRunning() && m_running.contains(task.get()))
                task->start();
        },
        Qt::QueuedConnection);
}

// Each connection holds the subtask, so it lives at least until it has ended here.
void ConcurrentTask::connectSubtask(const Task::Ptr &task)
{
    Task *subtask = task.get();
    connect(subtask, &Task::succeeded, this, [this, task] { subTaskSucceeded(task); });
    connect(subtask, &Task::failed, this,
            [this, task](const QString &reason) { subTaskFailed(task, reason); });
    connect(subtask, &Task::aborted, this, [this, task] { subTaskFailed(task, QStringLiteral("Aborted")); });
    connect(subtask, &Task::status, this, [this, task](const QString &text) { subTaskStatus(task, text); });
    connect(subtask, &Task::details, this, [this, task](const QString &text) { subTaskDetails(task, text); });
    // Records of grandchildren pass through unchanged.
    connect(subtask, &Task::stepProgress, this, &Task::stepProgress);
    connect(subtask, &Task::progress, this,
            [this, task](qint64 current, qint64 total) { subTaskProgress(task, current, total); });
}

void ConcurrentTask::subTaskSucceeded(Task::Ptr task)
{
    subTaskFinished(std::move(task), TaskStepState::Succeeded);
}

void ConcurrentTask::subTaskFailed(Task::Ptr task, const QString &)
{
    subTaskFinished(std::move(task), TaskStepState::Failed);
}

void ConcurrentTask::subTaskFinished(Task::Ptr task, TaskStepState state)
{
    m_done.insert(task.get(), task);
    if (state != TaskStepState::Succeeded)
        m_failed.insert(task.get(), task);
    m_running.remove(task.get());

    const TaskStepProgress::Ptr record = m_stepRecords.take(task->uuid());
    disconnect(task.get(), nullptr, this, nullptr);
    if (record) {
        TaskStepProgress finalRecord = *record;
        finalRecord.state = state;
        emit stepProgress(finalRecord); // views see the final state of that row
    }

    refreshState();
    scheduleNextSubTask();
}

void ConcurrentTask::subTaskStatus(Task::Ptr task, const QString &msg)
{
    if (const auto record = m_stepRecords.value(task->uuid())) {
        record->status = msg;
        record->state = TaskStepState::Running;
        emit stepProgress(*record);
    }
    if (totalSize() == 1)
        setStatus(msg);
}

void ConcurrentTask::subTaskDetails(Task::Ptr task, const QString &msg)
{
    if (const auto record = m_stepRecords.value(task->uuid())) {
        record->details = msg;
        record->state = TaskStepState::Running;
        emit stepProgress(*record);
    }
    if (totalSize() == 1)
        setDetails(msg);
}

void ConcurrentTask::subTaskProgress(Task::Ptr task, qint64 current, qint64 total)
{
    if (const auto record = m_stepRecords.value(task->uuid())) {
        record->update(current, total);
        emit stepProgress(*record);
    }
    refreshState();
    if (totalSize() == 1)
        setProgress(current, total);
}

void ConcurrentTask::refreshState()
{
    const int total = totalSize();
    if (total <= 1) {
        if (!m_queue.isEmpty())
            setStatus(tr("Waiting for a task to start..."));
        else if (m_running.size() == 1)
            setStatus(tr("Executing 1 task:"));
        else if (m_done.size() == 1)
            setStatus(tr("Task finished."));
        else
            setStatus(tr("Please wait..."));
        return;
    }
    setProgress(m_done.size(), total);
    setStatus(tr("Executing %1 task(s) (%2 out of %3 are done)")
                  .arg(m_running.size())
                  .arg(m_done.size())
                  .arg(total));
}
