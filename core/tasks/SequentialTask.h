#pragma once

#include "core/tasks/ConcurrentTask.h"

#include <QString>

// Runs its subtasks one at a time, in queue order, and fails at the first failing subtask with
// that subtask's message; the subtasks after it never start.
class SequentialTask : public ConcurrentTask {
    Q_OBJECT

public:
    explicit SequentialTask(const QString &name = QString());

protected slots:
    void subTaskFailed(Task::Ptr task, const QString &msg) override;

protected:
    void refreshState() override;
};
