/*
 * Builds a plain instance in the staging folder from the chosen game version and optional loader.
 * The settings object comes first because the instance is constructed around it, and the component
 * list, name and icon are then set on that instance. Both stores are written before the download
 * starts, so a component list that cannot be saved fails the task without fetching anything.
 */
#include "minecraft/instances/tasks/VanillaCreationTask.h"

#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"

#include <utility>

VanillaCreationTask::VanillaCreationTask(BaseVersion::Ptr version, QString loaderUid,
                                         BaseVersion::Ptr loaderVersion)
    : m_version(std::move(version)), m_loaderUid(std::move(loaderUid)),
      m_loaderVersion(std::move(loaderVersion))
{
}

VanillaCreationTask::~VanillaCreationTask()
{
    dropGameFilesDownload();
}

void VanillaCreationTask::executeTask()
{
    if (!m_version) {
        emitFailed(tr("No game version was chosen."));
        return;
    }
    setStatus(tr("Creating instance from version %1").arg(m_version->displayName()));

    auto settings =
        std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg")));
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
    // Registers the game's settings; everything set below is written in one go.
    SettingsObject *instanceSettings = m_instance->settingsObject();
    instanceSettings->suspendSave();

    PackProfile *components = m_instance->packProfile();
    components->markBuiltFromScratch();
    components->assignComponentVersion(QStringLiteral("net.minecraft"), m_version->versionId(), true);
    // A loader needs both its uid and a version; with either one absent the instance stays plain.
    if (!m_loaderUid.isEmpty() && m_loaderVersion)
        components->assignComponentVersion(m_loaderUid, m_loaderVersion->versionId(), false);

    m_instance->assignName(composedName());
    m_instance->assignIcon(iconKey());
    // The result is only kept here and judged after resumeSave(), so the failure path does not
    // leave saving suspended.
    const bool saved = components->flushPendingSave();
    instanceSettings->resumeSave();
    if (!saved) {
        emitFailed(tr("Could not write the component list of the new instance in %1.").arg(stagingPath()));
        return;
    }
    runGameFilesDownload(m_instance.get());
}
