// The launch of a game instance as one launch task: which steps run, in which order, with what.

#include "minecraft/MinecraftInstance.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "minecraft/launch/steps/java/AutoInstallJava.h"
#include "minecraft/launch/steps/java/CheckJava.h"
#include "minecraft/launch/steps/checks/ClaimAccount.h"
#include "minecraft/launch/steps/files/CreateGameFolders.h"
#include "minecraft/launch/steps/java/EnsureAvailableMemory.h"
#include "minecraft/launch/steps/files/EnsureOfflineLibraries.h"
#include "minecraft/launch/steps/files/ExtractNatives.h"
#include "minecraft/launch/steps/process/LaunchCommand.h"
#include "minecraft/launch/steps/process/LauncherPartLaunch.h"
#include "minecraft/launch/steps/server/LookupServerAddress.h"
#include "minecraft/launch/steps/checks/MinecraftLoadAndCheck.h"
#include "minecraft/launch/steps/files/ModMinecraftJar.h"
#include "minecraft/launch/steps/checks/PrintInstanceInfo.h"
#include "minecraft/launch/steps/process/QuitAfterGameStop.h"
#include "minecraft/launch/steps/files/ReconstructAssets.h"
#include "minecraft/launch/steps/files/ScanModFolders.h"
#include "minecraft/launch/steps/checks/TaskStepWrapper.h"
#include "minecraft/launch/steps/checks/TextPrint.h"
#include "minecraft/launch/steps/java/VerifyJavaInstall.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/profile/PackProfile.h"

#include <QPointer>

namespace {

// A user command around the launch, run in the game folder; none when the command is empty.
void addCommand(LaunchTask &task, const QString &command, const QString &label, const QString &gameFolder)
{
    if (command.isEmpty())
        return;
    auto step = makeShared<LaunchCommand>(&task, command, label);
    step->setWorkdir(gameFolder);
    task.addStepAtEnd(step);
}

void quitApplication()
{
    if (AppServices *services = AppServices::instance())
        services->quitApplication();
}

} // namespace

std::shared_ptr<MinecraftTarget> MinecraftInstance::launchJoinTarget(std::shared_ptr<MinecraftTarget> given)
{
    if (given)
        return given;
    SettingsObject *settings = settingsObject();
    if (!settings->value(QStringLiteral("JoinServerOnLaunch")).toBool())
        return nullptr;
    return MinecraftTarget::fromServerOrWorld(
        settings->value(QStringLiteral("JoinServerOnLaunchAddress")).toString(),
        settings->value(QStringLiteral("JoinWorldOnLaunch")).toString());
}

LaunchTask *MinecraftInstance::buildLaunchTask(std::shared_ptr<AuthSession> session,
                                               std::shared_ptr<MinecraftTarget> target)
{
    // Everything below works on a launch profile made afresh from the current settings.
    dropLaunchProfile();
    LaunchTask::Ptr task = LaunchTask::makeForInstance(this);
    const QString gameFolder = this->gameFolder();

    // The launch script names this file; the game shows it as its window icon. A first launch
    // has no game folder yet, and then no icon.
    if (AppServices *services = AppServices::instance())
        services->saveIconImage(iconName(), 128, FS::joinPaths(gameFolder, QStringLiteral("icon.png")));

    // Without a session nothing may be claimed or downloaded on its behalf.
    const bool offline = !session || session->launchMode == LaunchMode::Offline;
    target = launchJoinTarget(std::move(target));
    // Asked when the steps run: the component check may still change the components.
    const auto profile = [instance = QPointer<MinecraftInstance>(this)]() -> std::shared_ptr<LaunchProfile> {
        return instance ? instance->packProfile()->launchProfile() : nullptr;
    };

    task->addStepAtEnd(makeShared<TextPrint>(task.get(), QStringLiteral("Minecraft folder is:\n  ") + gameFolder
                                                             + QStringLiteral("\n"),
                                             MessageLevel::Launcher));
    task->addStepAtEnd(makeShared<CreateGameFolders>(task.get()));
    // Only the default port can stand for an SRV record; a port written out is meant as it is.
    if (target && !target->address.isEmpty() && target->port == MinecraftTarget::defaultPort) {
        auto lookup = makeShared<LookupServerAddress>(task.get());
        lookup->setHostToResolve(target->address);
        lookup->setResultTarget(target);
        task->addStepAtEnd(lookup);
    }
    addCommand(*task, preLoadCommand(), tr("Pre-Load"), gameFolder);
    task->addStepAtEnd(makeShared<TaskStepWrapper>(
        task.get(),
        makeShared<MinecraftLoadAndCheck>(this, offline ? Meta::NetworkMode::Offline : Meta::NetworkMode::Online)));
    task->addStepAtEnd(makeShared<AutoInstallJava>(task.get(), profile));
    task->addStepAtEnd(makeShared<CheckJava>(task.get()));
    task->addStepAtEnd(makeShared<VerifyJavaInstall>(task.get(), profile));
    addCommand(*task, preLaunchCommand(), tr("Pre-Launch"), gameFolder);
    if (offline) {
        task->addStepAtEnd(makeShared<EnsureOfflineLibraries>(task.get(), this));
    } else {
        task->addStepAtEnd(makeShared<ClaimAccount>(task.get(), session, session->account));
        for (const Task::Ptr &update : buildUpdateTask())
            task->addStepAtEnd(makeShared<TaskStepWrapper>(task.get(), update));
    }
    task->addStepAtEnd(makeShared<ModMinecraftJar>(task.get()));
    task->addStepAtEnd(makeShared<ScanModFolders>(task.get(), ScanModFolders::rescanOf(modsModel()),
                                                  ScanModFolders::rescanOf(coreModsModel()),
                                                  ScanModFolders::rescanOf(nilModsModel())));
    task->addStepAtEnd(makeShared<EnsureAvailableMemory>(task.get()));
    task->addStepAtEnd(makeShared<PrintInstanceInfo>(task.get(), session, target));
    task->addStepAtEnd(makeShared<ExtractNatives>(task.get()));
    task->addStepAtEnd(makeShared<ReconstructAssets>(task.get()));
    auto game = makeShared<LauncherPartLaunch>(task.get());
    game->assignSession(session);
    game->assignJoinTarget(target);
    game->setWorkingDirectory(gameFolder);
    task->addStepAtEnd(game);
    addCommand(*task, postExitCommand(), tr("Post-Launch"), gameFolder);
    // In place before any step runs, so no line of the launch ever shows the secrets.
    if (session)
        task->setCensorFilter(censorMap(session));
    if (settingsObject()->value(QStringLiteral("QuitAfterGameStop")).toBool())
        task->addStepAtEnd(makeShared<QuitAfterGameStop>(task.get(), &quitApplication));

    setLaunchTask(task);
    return task.get();
}
