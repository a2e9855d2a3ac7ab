/*
 * Holds one child task at a time for a longer chain: runStage swaps in the next stage and forwards
 * its failure or abort, and stopStage cuts it off.
 */
#include "java/download/StagedTask.h"

namespace Java {

bool StagedTask::isAbortable() const
{
    return m_stage ? m_stage->isAbortable() : Task::isAbortable();
}

void StagedTask::runStage(const Task::Ptr &stage, const QString &status)
{
    // A late signal from the previous stage could otherwise end this task.
    if (m_stage)
        disconnect(m_stage.get(), nullptr, this, nullptr);
    m_stage = stage;
    connect(stage.get(), &Task::failed, this, &StagedTask::emitFailed);
    connect(stage.get(), &Task::aborted, this, &StagedTask::emitAborted);
    mirrorTask(stage.get());
    if (!status.isEmpty())
        setStatus(status);
    stage->start();
}

void StagedTask::stopStage()
{
    if (!m_stage)
        return;
    // Comes before the abort, whose signal would otherwise reach emitAborted and end this task.
    disconnect(m_stage.get(), nullptr, this, nullptr);
    if (m_stage->isRunning())
        m_stage->abort();
}

} // namespace Java
