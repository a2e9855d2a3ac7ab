/*
 * Passes a task's life on to the launch in three stages: executeTask() connects to the task and
 * asks for progress display, proceed() starts it, and updateFinished() turns its end into the
 * step's own. A step without a task succeeds at once.
 */
#include "minecraft/launch/steps/checks/TaskStepWrapper.h"

#include <utility>

TaskStepWrapper::TaskStepWrapper(LaunchTask *parent, Task::Ptr task) : LaunchStep(parent), m_task(std::move(task))
{
}

bool TaskStepWrapper::isAbortable() const
{
    return m_task ? m_task->isAbortable() : true;
}

void TaskStepWrapper::executeTask()
{
    if (!m_task) {
        emitSucceeded();
        return;
    }
    // Connected before the start, so that a task ending inside start() is noticed too.
    connect(m_task.get(), &Task::finished, this, &TaskStepWrapper::updateFinished);
    mirrorTask(m_task.get());
    // The task starts only on proceed: the launch first shows the step's progress.
    emit progressReportingRequest();
}

void TaskStepWrapper::proceed()
{
    if (m_task && isRunning())
        m_task->start();
}

bool TaskStepWrapper::abort()
{
    if (m_task && m_task->isAbortable())
        return m_task->abort();
    return Task::abort();
}

void TaskStepWrapper::updateFinished()
{
    if (!m_task || !isRunning())
        return;
    // Emptying the member first makes a repeated call return at the check above, while the local
    // pointer keeps the task alive until its failure reason is read.
    const Task::Ptr task = std::exchange(m_task, nullptr);
    disconnect(task.get(), nullptr, this, nullptr);
    if (task->wasSuccessful()) {
        emitSucceeded();
        return;
    }
    const QString reason = tr("Instance update failed because: %1\n\n").arg(task->failReason());
    emit logLine(reason, MessageLevel::Fatal);
    emitFailed(reason);
}
