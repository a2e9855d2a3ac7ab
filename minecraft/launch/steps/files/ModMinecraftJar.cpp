/*
 * Merges the instance's jar mods with the profile's main jar into a single file for this launch.
 * An instance without jar mods succeeds before anything is written. Otherwise the bin folder is
 * made, an old jar is cleared away, the main jar is located and the new one is built, and a
 * failure at any of these points ends the step. finalize() uses the same removal as the start.
 */
#include "minecraft/launch/steps/files/ModMinecraftJar.h"

#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/ModdedJar.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/profile/PackProfile.h"

#include <QFile>
#include <QFileInfo>

ModMinecraftJar::ModMinecraftJar(LaunchTask *parent) : LaunchStep(parent) {}

// Empty when the instance is gone; removeStaleJar() takes that as nothing left to remove.
QString ModMinecraftJar::finalJarPath() const
{
    const BaseInstance *game = instance();
    return game ? FS::joinPaths(game->gameFolder(), QStringLiteral("bin/minecraft.jar")) : QString();
}

bool ModMinecraftJar::removeStaleJar() const
{
    const QString jar = finalJarPath();
    // The tests run from left to right, so a missing file counts as success and only a deletion
    // that fails gives false.
    return jar.isEmpty() || !QFileInfo::exists(jar) || QFile::remove(jar);
}

void ModMinecraftJar::executeTask()
{
    auto *game = qobject_cast<MinecraftInstance *>(instance());
    if (!game) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const auto jarMods = game->jarModFiles();
    if (jarMods.isEmpty()) {
        emitSucceeded();
        return;
    }
    if (!FS::makeFolder(FS::joinPaths(game->gameFolder(), QStringLiteral("bin")))) {
        emitFailed(tr("Couldn't create the bin folder for Minecraft.jar"));
        return;
    }
    const QString finalJar = finalJarPath();
    // Removing the old jar before the build keeps a failed build from leaving an earlier launch's
    // jar in its place.
    if (!removeStaleJar()) {
        emitFailed(tr("Couldn't remove stale jar file: %1").arg(finalJar));
        return;
    }

    // Without a game jar to start from, the built jar would hold the jar mods alone and the
    // game could not start: say so here instead.
    const auto profile = game->packProfile()->launchProfile();
    const Library::Ptr mainJar = profile->mainJar();
    QStringList jars, natives, natives32, natives64;
    // A profile without a main jar leaves the list empty, so it meets the same check as a library
    // that yields no file.
    if (mainJar)
        mainJar->collectFiles(game->launchPlatform(), jars, natives, natives32, natives64,
                              game->librariesFolder());
    if (jars.isEmpty()) {
        emitFailed(tr("Failed to create the custom Minecraft jar file: %1")
                       .arg(tr("the instance has no main game jar to add the jar mods to")));
        return;
    }
    if (const auto built = ZLRZip::createModdedJar(jars.first(), finalJar, jarMods); !built) {
        emitFailed(tr("Failed to create the custom Minecraft jar file: %1").arg(built.error()));
        return;
    }
    emitSucceeded();
}

void ModMinecraftJar::finalize()
{
    removeStaleJar();
}
