/*
 * Chooses an instance's name and passes an abort on to the running subtask.
 */
#include "minecraft/instances/InstanceTask.h"

InstanceTask::InstanceTask() : Task(true) {}

InstanceTask::~InstanceTask() = default;

QString InstanceTask::composedName() const
{
    if (!m_modifiedName.isEmpty())
        return m_modifiedName;
    // "Pack" with version "1.2" gives "Pack 1.2"; a modified name never gets the version.
    if (!m_baseVersion.isEmpty())
        return QStringLiteral("%1 %2").arg(m_baseName, m_baseVersion);
    return m_baseName;
}

bool InstanceTask::abort()
{
    if (!isAbortable())
        return false;
    // The subtask's answer stands for the whole task.
    if (m_currentSubTask)
        return m_currentSubTask->abort();
    return Task::abort();
}
