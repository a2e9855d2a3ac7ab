#pragma once

#include "core/tasks/Task.h"

#include <QList>
#include <QObject>
#include <QStringList>

// The ending signals of a task in the order they came ("succeeded", "failed", "aborted",
// "finished"), with the run state each receiver saw. A task must end with exactly one of the
// first three followed by "finished".
class TaskEndRecorder {
public:
    explicit TaskEndRecorder(Task *task)
    {
        record(task, &Task::succeeded, QStringLiteral("succeeded"));
        record(task, &Task::aborted, QStringLiteral("aborted"));
        record(task, &Task::finished, QStringLiteral("finished"));
        QObject::connect(task, &Task::failed, &m_context, [this, task](const QString &) {
            events.append(QStringLiteral("failed"));
            states.append(task->runState());
        });
    }

    bool ended() const { return events.contains(QStringLiteral("finished")); }

    // The events of a task that ended once, with the given signal.
    static QStringList endedWith(const QString &signal) { return {signal, QStringLiteral("finished")}; }

    QStringList events;
    QList<Task::RunState> states;

private:
    template <typename Signal>
    void record(Task *task, Signal signal, const QString &name)
    {
        QObject::connect(task, signal, &m_context, [this, task, name] {
            events.append(name);
            states.append(task->runState());
        });
    }

    QObject m_context;
};
