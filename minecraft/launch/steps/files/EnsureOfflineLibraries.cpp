/*
 * Collects the paths of the files the launch profile needs, checks that each exists on disk and
 * fails the launch if one does not. Only presence is tested, so a damaged file still passes.
 */
#include "minecraft/launch/steps/files/EnsureOfflineLibraries.h"

#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"

#include <QFileInfo>

EnsureOfflineLibraries::EnsureOfflineLibraries(LaunchTask *parent, MinecraftInstance *instance)
    : LaunchStep(parent), m_instance(instance)
{
}

void EnsureOfflineLibraries::executeTask()
{
    // The pointer turns null by itself when the instance is destroyed between the making of the
    // step and its run.
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    // The main jar's own file is what must be present; the modded jar is built later.
    QStringList files;
    // The same list is passed for class-path and native files, because a missing one of either
    // kind stops the launch alike.
    m_instance->packProfile()->launchProfile()->collectLaunchFiles(
        m_instance->launchPlatform(), files, files, m_instance->librariesFolder(),
        FS::joinPaths(m_instance->gameFolder(), QStringLiteral("bin")), false);
    // The gaps are gathered before anything is logged, so the user sees the whole list and not
    // just the first file.
    QStringList missing;
    for (const QString &file : std::as_const(files)) {
        if (!QFileInfo::exists(file))
            missing.append(file);
    }
    if (missing.isEmpty()) {
        emitSucceeded();
        return;
    }
    emit logLine(QStringLiteral("Missing libraries:"), MessageLevel::Error);
    for (const QString &file : std::as_const(missing))
        emit logLine(QStringLiteral("  ") + file, MessageLevel::Error);
    emit logLine(tr("\nThis instance cannot be launched because some libraries are missing or have not been "
                    "downloaded yet. Please try again in online mode with a working Internet connection"),
                 MessageLevel::Fatal);
    emitFailed(QStringLiteral("Required libraries are missing"));
}
