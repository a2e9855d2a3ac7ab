#include "modplatform/modpacks/PackUpdate.h"

#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/modpacks/PackContent.h"

Expected<void> PackUpdate::keepInstanceSettings(const QString &instanceRoot, const QString &stagingPath)
{
    auto kept = PackContent::keepInstanceSettings(instanceRoot, stagingPath);
    if (!kept)
        return Unexpected(kept.error());
    m_settingsAtStart = std::move(*kept);
    return {};
}

Expected<void> PackUpdate::prepareCommit(InstanceTask &task, const QString &instanceRoot, const QString &stagingPath) const
{
    if (m_settingsAtStart) {
        if (const auto carried = PackContent::carrySettingsChanges(*m_settingsAtStart, instanceRoot, stagingPath);
            !carried)
            return carried;
    }
    task.setFilesToRemove(OldPackFiles::unchangedSince(m_judged));
    return {};
}
