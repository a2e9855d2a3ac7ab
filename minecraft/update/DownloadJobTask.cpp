/*
 * Ties a task to the one job it is running: runJob stores the job, passes on its abort and
 * progress signals and starts it. Success and failure are left to the subclass, which connects
 * them before calling runJob.
 */
#include "minecraft/update/DownloadJobTask.h"

#include <QDebug>

DownloadJobTask::~DownloadJobTask() = default;

void DownloadJobTask::runJob(const NetJob::Ptr &job)
{
    m_downloadJob = job;
    connect(job.get(), &NetJob::aborted, this, &DownloadJobTask::emitAborted);
    connect(job.get(), &NetJob::progress, this, &DownloadJobTask::progress);
    connect(job.get(), &NetJob::stepProgress, this, &DownloadJobTask::propagateStepProgress);
    job->start();
}

bool DownloadJobTask::abort()
{
    if (m_downloadJob)
        return m_downloadJob->abort();
    qWarning().noquote() << "Prematurely aborted" << metaObject()->className();
    return true;
}
