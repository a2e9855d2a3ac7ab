/*
 * Takes the asset index id from the launch profile and hands it, with the "resources" folder
 * inside the game folder, to the rebuilding function. Only an instance that is gone, or is not a
 * Minecraft instance, makes the step fail.
 */
#include "minecraft/launch/steps/files/ReconstructAssets.h"

#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/update/AssetFolders.h"

ReconstructAssets::ReconstructAssets(LaunchTask *parent) : LaunchStep(parent) {}

void ReconstructAssets::executeTask()
{
    auto *game = qobject_cast<MinecraftInstance *>(instance());
    if (!game) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const QString id = game->packProfile()->launchProfile()->assetIndex()->id;
    const QString resources = FS::joinPaths(game->gameFolder(), QStringLiteral("resources"));
    if (!Assets::reconstructAssetsFolder(id, resources))
        emit logLine(QStringLiteral("Failed to reconstruct Minecraft assets."), MessageLevel::Error);
    emitSucceeded();
}
