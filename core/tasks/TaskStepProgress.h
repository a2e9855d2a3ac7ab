#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <memory>

// Where one subtask of a composite task stands. Failed and Succeeded are the done states.
enum class TaskStepState : qint32 {
    Waiting = 0, // record made, nothing reported yet
    Running = 1, // the subtask has reported status, details or progress
    Failed = 2,
    Succeeded = 3,
};

// The progress of one subtask as its composite task reports it; a view shows one row per record
// and hides the row once the record is done.
struct TaskStepProgress {
    using Ptr = std::shared_ptr<TaskStepProgress>;

    QUuid uuid = QUuid::createUuid();
    qint64 current = 0;
    qint64 total = -1; // no total yet
    qint64 previousCurrent = 0;
    qint64 previousTotal = -1;
    QString status;
    QString details;
    TaskStepState state = TaskStepState::Waiting;

    bool isDone() const { return state == TaskStepState::Failed || state == TaskStepState::Succeeded; }

    // Every writer of progress into a record goes through here, so views can tell how far the
    // subtask moved since its last report.
    void update(qint64 newCurrent, qint64 newTotal)
    {
        previousCurrent = current;
        previousTotal = total;
        current = newCurrent;
        total = newTotal;
        state = TaskStepState::Running;
    }
};

Q_DECLARE_METATYPE(TaskStepProgress)
Q_DECLARE_METATYPE(TaskStepState)
