#pragma once

#include "core/tasks/Task.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

// A task made of subtasks, queued before the start, of which at most `limit` run at once. It
// ends when every subtask has ended: it succeeds when none failed and fails with the collected
// reasons otherwise. Every scheduling step goes through the event loop, and so does every subtask
// start unless a subclass asks for it at once, so a subtask that ends inside its own start never
// re-enters the scheduler.
class ConcurrentTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<ConcurrentTask>;

    explicit ConcurrentTask(const QString &name = QString(), int limit = 6);
    ~ConcurrentTask() override;

    bool hasSeveralSteps() const override { return totalSize() > 1; }
    bool isAbortable() const override { return true; }
    QList<TaskStepProgress::Ptr> stepProgressList() const override { return m_stepRecords.values(); }

    void queueSubtask(Task::Ptr task);

public slots:
    bool abort() override;
    void clear();

protected slots:
    void executeTask() override;
    virtual void executeNextSubTask();
    void subTaskSucceeded(Task::Ptr task);
    virtual void subTaskFailed(Task::Ptr task, const QString &msg);
    void subTaskFinished(Task::Ptr task, TaskStepState state);
    void subTaskStatus(Task::Ptr task, const QString &msg);
    void subTaskDetails(Task::Ptr task, const QString &msg);
    void subTaskProgress(Task::Ptr task, qint64 current, qint64 total);

protected:
    enum class StartMode { Queued, Now };

    // Recomputes the status text and, with more than one subtask, the progress.
    virtual void refreshState();
    // Whether another subtask may be launched now.
    virtual bool hasFreeSlot() const { return m_running.size() < m_limit; }
    // A subtask started now must not end inside its start: its end would re-enter the caller.
    void launchSubtask(Task::Ptr task, StartMode mode = StartMode::Queued);
    virtual void connectSubtask(const Task::Ptr &task);
    void scheduleNextSubTask();

    // Queued + running + done.
    int totalSize() const;

    QList<Task::Ptr> m_queue;
    QHash<Task *, Task::Ptr> m_running;
    QHash<Task *, Task::Ptr> m_done;
    QHash<Task *, Task::Ptr> m_failed; // aborted subtasks count as failed
    QHash<QUuid, TaskStepProgress::Ptr> m_stepRecords;
    int m_limit;

private:
    void endWithOutcome();
};
