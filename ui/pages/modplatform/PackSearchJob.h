#pragma once

#include "net/NetJob.h"

// The search job of a pack list, one at a time, told apart from the jobs it replaced by a
// serial: the list's handlers ask isCurrent with the serial their job started with, so the
// replies of a replaced job reach nothing, nor those of any job once this is gone.
class PackSearchJob {
public:
    PackSearchJob() = default;
    // A reply may already wait in the event queue, and the dialog may close at any moment: the
    // serial changes first, so the abort below reaches no handler, and the aborted job
    // delivers nothing afterwards.
    ~PackSearchJob();
    PackSearchJob(const PackSearchJob &) = delete;
    PackSearchJob &operator=(const PackSearchJob &) = delete;

    // The serial of the job about to start; the jobs before it are outdated from now on.
    quint64 renew() { return ++m_serial; }
    bool isCurrent(quint64 serial) const { return serial == m_serial; }

    void hold(NetJob::Ptr job) { m_job = std::move(job); }
    void release() { m_job.reset(); }
    bool isRunning() const { return m_job && m_job->isRunning(); }
    // The running job, for a progress widget; null when none runs.
    Task::Ptr active() const;
    // Aborts the running job; its handlers still count, so the list sees it end.
    void abort();
    const NetJob::Ptr &job() const { return m_job; }

private:
    NetJob::Ptr m_job;
    quint64 m_serial = 0;
};
