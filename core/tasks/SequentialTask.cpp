#include "core/tasks/SequentialTask.h"

#include <QDebug>

SequentialTask::SequentialTask(const QString &name) : ConcurrentTask(name, 1) {}

// The failed record is emitted and the status refreshed before the whole task fails; the
// scheduling step queued by the end of the subtask then finds the task ended.
void SequentialTask::subTaskFailed(Task::Ptr task, const QString &msg)
{
    qWarning() << msg;
    subTaskFinished(std::move(task), TaskStepState::Failed);
    emitFailed(msg);
}

void SequentialTask::refreshState()
{
    const int done = int(m_done.size());
    const int total = totalSize();
    setProgress(done, total);
    // The position of the subtask running now, counted from 1.
    setStatus(tr("Executing task %1 out of %2").arg(int(m_running.size()) + done).arg(total));
}
