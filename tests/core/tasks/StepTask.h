#pragma once

#include "core/tasks/ConcurrentTask.h"
#include "core/tasks/Task.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// A subtask that ends when the test says so, or inside its own start when told to.
class StepTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<StepTask>;

    // "" waits, "ok" succeeds, "fail:<reason>" fails, "abort" is aborted, all inside start.
    explicit StepTask(const QString &plan = QString()) : m_plan(plan) { setAbortable(true); }

    int starts = 0;
    int abortRequests = 0;
    bool acceptsAbort = true;

    void succeed() { emitSucceeded(); }
    void fail(const QString &reason) { emitFailed(reason); }

    bool abort() override
    {
        ++abortRequests;
        if (!acceptsAbort)
            return false;
        if (isRunning())
            emitAborted();
        return true;
    }

protected:
    void executeTask() override
    {
        ++starts;
        if (m_plan == QLatin1String("ok"))
            emitSucceeded();
        else if (m_plan.startsWith(QLatin1String("fail:")))
            emitFailed(m_plan.mid(5));
        else if (m_plan == QLatin1String("abort"))
            emitAborted();
    }

private:
    QString m_plan;
};


// Lets every call already queued run, and whatever those queue in turn; no waiting involved.
inline void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendPostedEvents();
}

inline QList<StepTask::Ptr> makeSubtasks(const QStringList &plans)
{
    QList<StepTask::Ptr> tasks;
    for (const auto &plan : plans)
        tasks.append(makeShared<StepTask>(plan));
    return tasks;
}

inline void queueAll(ConcurrentTask &composite, const QList<StepTask::Ptr> &tasks)
{
    for (const auto &task : tasks)
        composite.queueSubtask(task);
}

inline const QStringList succeededEnd{QStringLiteral("succeeded"), QStringLiteral("finished")};
