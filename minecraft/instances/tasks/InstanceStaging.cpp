/*
 * Wraps an instance task so that its result is built in a staging folder and only then put in
 * place by the instance list. The constructor makes the folder and connects the child, executeTask
 * starts it, and its success leads to a commit attempt. The retry timer calls the same slot, so a
 * blocked commit runs through the same code again. Every outcome after the child's start stops the
 * timer and removes the folder before the wrapper reports it.
 */
#include "minecraft/instances/tasks/InstanceStaging.h"

#include "minecraft/instances/InstanceList.h"

#include <QDebug>

#include <algorithm>
#include <utility>

quint32 InstanceStaging::BackoffSeries::next()
{
    const quint32 value = current;
    // With the constructor's values the calls return 1, 2, 4, 8, 16 and then 16 again, as the
    // clamp holds 32 down to the maximum.
    current = std::clamp(current * factor, start, maximum);
    return value;
}

InstanceStaging::InstanceStaging(InstanceList *instanceList, shared_qobject_ptr<InstanceTask> task,
                                 SettingsObject *globalSettings)
    : Task(true), m_instanceList(instanceList), m_child(std::move(task))
{
    m_backoff = {m_minBackoff, m_minBackoff, m_maxBackoff, 2};
    m_stagingPath = m_instanceList->createStagingFolder(m_child->targetRoot());
    m_child->setStagingPath(m_stagingPath);
    m_child->setGlobalSettings(globalSettings);

    InstanceTask *child = m_child.get();
    connect(child, &Task::succeeded, this, &InstanceStaging::childSucceeded);
    connect(child, &Task::failed, this, &InstanceStaging::childFailed);
    connect(child, &Task::aborted, this, &InstanceStaging::childAborted);
    connect(child, &Task::abortStatusChanged, this, &Task::setAbortable);
    connect(child, &Task::abortButtonTextChanged, this, &Task::setAbortButtonText);
    mirrorTask(child);
    connect(&m_backoffTimer, &QTimer::timeout, this, &InstanceStaging::childSucceeded);
}

InstanceStaging::~InstanceStaging()
{
    m_backoffTimer.stop();
    if (m_child && m_child->isRunning()) {
        // Nothing of the wrapper may be reached any more while the task winds down.
        disconnect(m_child.get(), nullptr, this, nullptr);
        m_child->abort();
    }
}

bool InstanceStaging::isAbortable() const
{
    return m_child && m_child->isAbortable();
}

QStringList InstanceStaging::warningList() const
{
    return m_child->warningList();
}

bool InstanceStaging::abort()
{
    if (!isAbortable())
        return false;
    return m_child->abort();
}

void InstanceStaging::executeTask()
{
    // The constructor has no way to report a failed folder, so the null path becomes a failure
    // here, before the child runs.
    if (m_stagingPath.isNull()) {
        emitFailed(tr("Could not create staging folder"));
        return;
    }
    m_child->start();
}

void InstanceStaging::childSucceeded()
{
    // Taken before the attempt, so it belongs to this one: the fifth attempt sees 16 and gives up,
    // after pauses of 1, 2, 4 and 8 units, 7.5 seconds at the default unit.
    const quint32 wait = m_backoff.next();
    const InstanceCommit::Result commit = m_instanceList->placeStagedInstance(m_stagingPath, m_child.get(), m_child->groupName());
    // Stored on the child because warningList reads from there.
    for (const QString &warning : commit.warnings)
        m_child->addWarning(warning);
    if (commit) {
        // The timer repeats by default; left running, it would start another commit after the
        // folder is removed.
        m_backoffTimer.stop();
        m_instanceList->removeStagingFolder(m_stagingPath);
        emitSucceeded();
        return;
    }
    // No room or a link in the way stays so; the instance is as it was, and the user learns why.
    if (commit.outcome == InstanceCommit::Outcome::Refused) {
        m_backoffTimer.stop();
        m_instanceList->removeStagingFolder(m_stagingPath);
        emitFailed(commit.message);
        return;
    }
    if (wait == m_maxBackoff) {
        m_backoffTimer.stop();
        m_instanceList->removeStagingFolder(m_stagingPath);
        emitFailed(tr("Failed to commit instance, even after multiple retries. It is being blocked by something."));
        return;
    }
    qDebug() << "Failed to commit instance" << m_child->composedName() << "Initiating backoff:" << wait;
    m_backoffTimer.start(m_backoffUnit * wait);
}

void InstanceStaging::childFailed(const QString &reason)
{
    m_backoffTimer.stop();
    m_instanceList->removeStagingFolder(m_stagingPath);
    emitFailed(reason);
}

void InstanceStaging::childAborted()
{
    m_backoffTimer.stop();
    m_instanceList->removeStagingFolder(m_stagingPath);
    emitAborted();
}
