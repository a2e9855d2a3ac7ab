/*
 * Carries the state of a pack update from its start to its commit. keepInstanceSettings() comes
 * first, setJudged() follows once the files were checked, and prepareCommit() uses both and may
 * run more than once.
 */
#include "modplatform/modpacks/PackUpdate.h"

#include "core/files/FileSystem.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/modpacks/PackContent.h"

#include <QCoreApplication>

Expected<void> PackUpdate::keepInstanceSettings(const QString &instanceRoot, const QString &stagingPath)
{
    auto kept = PackContent::keepInstanceSettings(instanceRoot, stagingPath);
    if (!kept)
        return Unexpected(kept.error());
    m_settingsAtStart = std::move(*kept);
    return {};
}

Expected<void> PackUpdate::prepareCommit(InstanceTask &task, const QString &instanceRoot,
                                         const QString &stagingPath)
{
    if (m_settingsAtStart) {
        // Read only once, because carrySettingsChanges() saves the merged result over this file.
        // Read again, the user's own changes would count as the update's and override what the
        // user changed since.
        if (!m_settingsOfUpdate) {
            const QString staged = FS::joinPaths(stagingPath, QStringLiteral("instance.cfg"));
            IniStore update;
            if (!update.load(staged))
                return Unexpected(QCoreApplication::translate(
                                      "PackUpdate", "Cannot read the settings the update wrote in %1")
                                      .arg(staged));
            m_settingsOfUpdate = std::move(update);
        }
        if (const auto carried = PackContent::carrySettingsChanges(*m_settingsAtStart, *m_settingsOfUpdate,
                                                                   instanceRoot, stagingPath);
            !carried)
            return carried;
    }
    // Judged afresh at each attempt, so a file changed between two attempts is kept.
    task.setFilesToRemove(OldPackFiles::unchangedSince(m_judged));
    return {};
}
