/*
 * Ties a step to its launch task: the step's signals drive the task's slots, and the instance is
 * reached through the task.
 */
#include "minecraft/launch/LaunchStep.h"

#include "minecraft/launch/LaunchTask.h"

LaunchStep::LaunchStep(LaunchTask *parent) : Task(true), m_parent(parent)
{
    connect(this, &LaunchStep::readyForLaunch, parent, &LaunchTask::onReadyForLaunch);
    connect(this, &LaunchStep::logLine, parent, &LaunchTask::onLogLine);
    connect(this, &LaunchStep::logLines, parent, &LaunchTask::onLogLines);
    // This moves the launch on: onStepFinished starts the next step or finalizes.
    connect(this, &Task::finished, parent, &LaunchTask::onStepFinished);
    connect(this, &LaunchStep::progressReportingRequest, parent, &LaunchTask::onProgressReportingRequested);
}

BaseInstance *LaunchStep::instance() const
{
    return m_parent ? m_parent->instance() : nullptr;
}
