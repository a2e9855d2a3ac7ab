/*
 * Probes the candidate paths with one JavaChecker each and gives the working ones to the list.
 * executeTask queues the checkers in a job; each result is collected in m_results as it arrives,
 * and the job's end triggers javaCheckerFinished, which restores the order, filters, fills the
 * list and only then succeeds.
 */
#include "java/JavaListLoadTask.h"

#include "core/AppServices.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "java/JavaUtils.h"

#include <QDebug>

#include <algorithm>

JavaListLoadTask::JavaListLoadTask(JavaInstallList *list, bool onlyManaged)
    : Task(true), m_list(list), m_onlyManaged(onlyManaged)
{
}

int JavaListLoadTask::concurrencyLimit()
{
    return std::max(1, AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks")));
}

void JavaListLoadTask::executeTask()
{
    setStatus(tr("Detecting Java installations..."));
    const QStringList candidates =
        m_onlyManaged ? JavaUtils::managedRuntimeJavas() : JavaUtils::candidateJavaPaths();

    // On a rerun the earlier job is cut off first, so its late end cannot close the new run.
    if (m_job)
        disconnect(m_job.get(), nullptr, this, nullptr);
    m_job = makeShared<ConcurrentTask>(QStringLiteral("Java detection"), concurrencyLimit());
    m_results.clear();
    connect(m_job.get(), &Task::finished, this, &JavaListLoadTask::javaCheckerFinished);
    connect(m_job.get(), &Task::progress, this, &Task::setProgress);

    qDebug() << "Probing the following Java paths: ";
    int id = 0;
    for (const QString &candidate : candidates) {
        // No arguments and zero sizes probe the bare Java; the id counts candidates from 0 and
        // later restores their order.
        auto checker = makeShared<JavaChecker>(candidate, QString(), 0, 0, 0, id++);
        connect(checker.get(), &JavaChecker::checkFinished, this,
                [this](const JavaChecker::Result &result) { m_results.append(result); });
        m_job->queueSubtask(checker);
    }
    m_job->start();
}

void JavaListLoadTask::javaCheckerFinished()
{
    // The list shows the candidate order, not the order in which the checks happened to end.
    std::stable_sort(m_results.begin(), m_results.end(),
                     [](const JavaChecker::Result &a, const JavaChecker::Result &b) { return a.id < b.id; });

    qDebug() << "Found the following valid Java installations:";
    QList<BaseVersion::Ptr> installs;
    for (const JavaChecker::Result &result : std::as_const(m_results)) {
        if (result.validity != JavaChecker::Result::Validity::Valid)
            continue;
        auto install = std::make_shared<JavaInstall>(result.version, result.realArchitecture, result.path, result.is64Bit);
        qDebug() << " " << install->version.text << install->arch << install->path;
        installs.append(install);
    }
    // The pointer is null once the list is destroyed; the results are then dropped and the task
    // still succeeds. The list sorts again by its own rule, so the candidate order decides only
    // between entries of which neither sorts before the other.
    if (m_list)
        m_list->updateListData(installs);
    emitSucceeded();
}
