/*
 * Imports a world archive in two steps: a job reads the level data into a World, then extract()
 * makes the target folder and runs an extraction task whose signals decide this task's outcome.
 */
#include "minecraft/world/InstallWorldTask.h"

#include "core/archive/ExtractZipTask.h"
#include "core/files/FileSystem.h"
#include "minecraft/world/World.h"
#include "minecraft/world/WorldList.h"

#include <memory>

InstallWorldTask::InstallWorldTask(WorldList *list, QFileInfo source, QString targetFolder)
    : WorldTask(list), m_source(std::move(source)), m_targetFolder(std::move(targetFolder))
{
}

InstallWorldTask::~InstallWorldTask() = default;

void InstallWorldTask::executeTask()
{
    // The job fills this World and the second lambda hands it to extract(), so the details are
    // loaded before a folder name is chosen.
    auto world = std::make_shared<World>();
    startJob(
        tr("Importing world..."), m_source.fileName(),
        [world, path = m_source.filePath()] {
            *world = World(QFileInfo(path));
            world->loadDetails();
        },
        [this, world] { extract(*world); });
}

void InstallWorldTask::extract(const World &world)
{
    const QString folderName = FS::folderNameFromText(world.installName(), {m_targetFolder});
    const QString finalPath = FS::joinPaths(m_targetFolder, folderName);
    // The folder is made last in this chain, so an invalid world or an empty name leaves nothing
    // on disk.
    if (!world.isValid() || folderName.isEmpty() || !FS::makeFolder(finalPath)) {
        emitFailed(tr("Failed to import world."));
        return;
    }
    m_extractTask.reset(new ZLRZip::ExtractZipTask(m_source.absoluteFilePath(), QDir(finalPath),
                                                   world.levelFolderInArchive()));
    m_extractTask->setEntryCheck(&World::checkArchiveEntry);
    connect(m_extractTask.get(), &Task::progress, this, &Task::setProgress);
    connect(m_extractTask.get(), &Task::failed, this, [this, finalPath](const QString &reason) {
        // The folder was made free for this world: what the extraction left in it is partial.
        FS::removePath(finalPath);
        emitFailed(reason);
    });
    // The list is reloaded before success is announced, so listeners can already find the new
    // world in it.
    connect(m_extractTask.get(), &Task::succeeded, this, [this] {
        if (m_list)
            m_list->reload();
        emitSucceeded();
    });
    m_extractTask->start();
}
