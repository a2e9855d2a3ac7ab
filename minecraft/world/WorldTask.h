#pragma once

#include "core/tasks/Task.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QString>

#include <functional>

class WorldList;

// The base of the world tasks: one change to a saves folder, its work run on the global thread
// pool on the task's own copies, its outcome taken on the task's thread. A task destroyed
// while its work runs waits for the work and reports nothing; what the work did on disk stays.
// The work gets paths, never a QFileInfo of the list's: copies of one share what it cached of
// the file, which its const getters fill without a lock.
class WorldTask : public Task {
    Q_OBJECT

public:
    ~WorldTask() override;

protected:
    explicit WorldTask(WorldList *list);

    // Sets the status and details, empties the progress and runs work on the global thread
    // pool; done follows on this task's thread once it has returned.
    void startJob(const QString &status, const QString &details, std::function<void()> work,
                  std::function<void()> done);

    // Null once the list is gone.
    QPointer<WorldList> m_list;

private:
    QFuture<void> m_job;
    QFutureWatcher<void> m_watcher;
};
