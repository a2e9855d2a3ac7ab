/*
 * Reports and aborts the held job only while it runs; a finished one counts as none.
 */
#include "ui/pages/modplatform/PackSearchJob.h"

PackSearchJob::~PackSearchJob()
{
    ++m_serial;
    abort();
}

Task::Ptr PackSearchJob::active() const
{
    if (isRunning())
        return m_job;
    return {};
}

void PackSearchJob::abort()
{
    // The copy keeps the job alive if a handler run by the abort releases or replaces it.
    const NetJob::Ptr job = m_job;
    if (job && job->isRunning())
        job->abort();
}
