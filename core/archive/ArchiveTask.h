#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace ZLRZip {

// The base of the archive tasks: their work runs on the global thread pool and its outcome
// comes back to the task's own thread. The work gets a Worker and captures everything else by
// value, so it never reads the task's members; a task destroyed while its work runs cancels
// the work and waits for it, and so never outlives it.
class ArchiveTask : public Task {
    Q_OBJECT

public:
    // The work's side of the task: the cancel flag, and status, progress and warnings sent to
    // the task's thread as queued calls. Copies share the one flag.
    class Worker {
    public:
        // Whether the task was aborted or destroyed; the work stops at its next look.
        bool cancelled() const;
        // Called once the work can no longer be undone: from here on an abort is refused, so
        // the task cannot end aborted over a finished result. False when the work was cancelled
        // first; it then undoes what it did and returns.
        bool commit() const;

        void setStatus(const QString &status) const;
        void setProgress(qint64 current, qint64 total) const;
        void addWarning(const QString &warning) const;

    private:
        friend class ArchiveTask;
        struct Run;
        Worker(Task *task, std::shared_ptr<Run> run);

        // Not owned. The task's destructor waits for the work, so the task outlives every call.
        Task *m_task;
        std::shared_ptr<Run> m_run;
    };

    using Work = std::function<Expected<void>(const Worker &worker)>;

    ~ArchiveTask() override;

    // Cancels running work; true when it did. Work that has committed is not cancelled.
    bool abort() override;

protected:
    explicit ArchiveTask(bool debug = true);

    // Runs the work on the global thread pool. The task ends when it returns: aborted when it
    // was cancelled, else succeeded or failed with its reason.
    void startWork(Work work);

    // Runs on the task's thread before the task ends failed or aborted.
    virtual void discardResult() {}

private:
    void finish();

    std::shared_ptr<Worker::Run> m_run;
    QFuture<Expected<void>> m_future;
    QFutureWatcher<Expected<void>> m_watcher;
};

} // namespace ZLRZip
