/*
 * Creates the game folder along with its missing parents; a vanished instance gives an empty path
 * and fails like a folder that cannot be made.
 */
#include "minecraft/update/FoldersTask.h"

#include "minecraft/MinecraftInstance.h"

#include <QDir>

FoldersTask::FoldersTask(MinecraftInstance *instance) : m_instance(instance) {}

void FoldersTask::executeTask()
{
    const QString folder = m_instance ? m_instance->gameFolder() : QString();
    if (folder.isEmpty() || (!QDir(folder).exists() && !QDir().mkpath(folder))) {
        emitFailed(tr("Failed to create folder for Minecraft binaries."));
        return;
    }
    emitSucceeded();
}
