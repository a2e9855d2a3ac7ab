#include "minecraft/launch/steps/files/CreateGameFolders.h"

#include "core/files/FileSystem.h"
#include "minecraft/launch/LaunchTask.h"

#include <QFileInfo>

CreateGameFolders::CreateGameFolders(LaunchTask *parent) : LaunchStep(parent) {}

void CreateGameFolders::executeTask()
{
    const BaseInstance *game = instance();
    if (!game) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const QString gameFolder = game->gameFolder();
    // Something other than a folder standing there counts as a failure: the game could not
    // start in it.
    if (!FS::makeFolder(gameFolder) || !QFileInfo(gameFolder).isDir()) {
        emit logLine(QStringLiteral("Couldn't create the main game folder"), MessageLevel::Error);
        emitFailed(tr("Couldn't create the main game folder"));
        return;
    }
    // The game makes it itself when it can; a failure here does not stop the launch.
    const QString packs = FS::joinPaths(gameFolder, QStringLiteral("server-resource-packs"));
    if (!FS::makeFolder(packs) || !QFileInfo(packs).isDir())
        emit logLine(QStringLiteral("Couldn't create the 'server-resource-packs' folder"), MessageLevel::Error);
    emitSucceeded();
}
