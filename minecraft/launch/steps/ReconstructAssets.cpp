/*
 * Launch step that has the asset files named by the launch profile's asset index laid out for the
 * game, with the resources folder of the game folder as target. Only a missing instance fails it.
 */
#include "minecraft/launch/steps/ReconstructAssets.h"

#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/update/AssetFolders.h"

ReconstructAssets::ReconstructAssets(LaunchTask *parent) : LaunchStep(parent) {}

void ReconstructAssets::executeTask()
{
    auto *instance = qobject_cast<MinecraftInstance *>(m_parent->instance());
    if (!instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const QString id = instance->packProfile()->launchProfile()->assetIndex()->id;
    const QString resources = FS::joinPaths(instance->gameFolder(), QStringLiteral("resources"));
    // A failure here is only logged; the launch goes on.
    if (!Assets::reconstructAssetsFolder(id, resources))
        emit logLine(QStringLiteral("Failed to reconstruct Minecraft assets."), MessageLevel::Error);
    emitSucceeded();
}
