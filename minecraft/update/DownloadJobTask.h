#pragma once

#include "core/tasks/Task.h"
#include "net/NetJob.h"

// A game-file update task that wraps download jobs: the running job is its current stage, whose
// progress it passes on and whose abort ends it. Asked to abort before it has a job, it only
// warns and answers true.
class DownloadJobTask : public Task {
    Q_OBJECT

public:
    ~DownloadJobTask() override;

public slots:
    bool abort() override;

protected:
    // Makes the job the current one (kept until replaced or dropped) and starts it; its abort
    // ends this task, its progress is this task's.
    void runJob(const NetJob::Ptr &job);
    void dropJob() { m_downloadJob.reset(); }
    const NetJob::Ptr &currentJob() const { return m_downloadJob; }

private:
    NetJob::Ptr m_downloadJob;
};
