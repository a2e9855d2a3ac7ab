#pragma once

#include "core/tasks/Task.h"
#include "minecraft/launch/LaunchStep.h"

// Runs an ordinary task (the component check, a game-file update) as a step of a launch. The
// step shows the task's progress and pauses the launch until it is told to proceed, so the
// launch shows that progress before the task starts.
class TaskStepWrapper : public LaunchStep {
    Q_OBJECT

public:
    TaskStepWrapper(LaunchTask *parent, Task::Ptr task);
    // The task still to run; empty once it has ended.
    const Task::Ptr &task() const { return m_task; }

    // The held task's, or true once none is held.
    bool isAbortable() const override;

public slots:
    void proceed() override;
    bool abort() override;
    void updateFinished();

protected:
    void executeTask() override;

private:
    Task::Ptr m_task;
};
