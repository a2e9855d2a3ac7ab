/*
 * Removes a world from disk in a job and drops its list row only after that succeeded, so a failed
 * removal leaves the row in place.
 */
#include "minecraft/world/DeleteWorldTask.h"

#include "minecraft/world/World.h"
#include "minecraft/world/WorldList.h"

#include <memory>

DeleteWorldTask::DeleteWorldTask(WorldList *list, QFileInfo source, QString worldName)
    : WorldTask(list), m_source(std::move(source)), m_worldName(std::move(worldName))
{
}

void DeleteWorldTask::executeTask()
{
    // Both lambdas own this flag, which carries the result from the first to the second.
    auto removed = std::make_shared<bool>(false);
    startJob(
        tr("Deleting world..."), m_worldName,
        [removed, path = m_source.filePath()] { *removed = World(QFileInfo(path)).removeFromDisk(); },
        [this, removed] {
            if (!*removed) {
                emitFailed(tr("Failed to delete world."));
                return;
            }
            if (m_list)
                m_list->removeWorld(m_source);
            setProgress(1, 1);
            emitSucceeded();
        });
}
