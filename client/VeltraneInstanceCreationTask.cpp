#include "client/VeltraneInstanceCreationTask.h"

#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "core/settings/IniStore.h"
#include "core/settings/Setting.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

VeltraneInstanceCreationTask::VeltraneInstanceCreationTask(QString minecraftVersion, QString loaderVersion,
                                                           QString channelId)
    : m_minecraftVersion(std::move(minecraftVersion)), m_loaderVersion(std::move(loaderVersion)),
      m_channelId(std::move(channelId))
{
}

VeltraneInstanceCreationTask::~VeltraneInstanceCreationTask()
{
    dropGameFilesDownload();
}

void VeltraneInstanceCreationTask::executeTask()
{
    setStatus(tr("Creating Veltrane Client %1 instance").arg(m_minecraftVersion));
    // An instance the staging commit would take with a missing setting or component list is
    // a broken instance in the user's list: stop here, and the staging folder is discarded.
    const QString error = buildInstance();
    if (!error.isEmpty()) {
        // Its unsaved component list would try again later, into a folder that is gone by then.
        m_instance.reset();
        emitFailed(error);
        return;
    }
    runGameFilesDownload(m_instance.get());
}

QString VeltraneInstanceCreationTask::buildInstance()
{
    const QString configPath = FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg"));
    auto settingsFile = std::make_unique<INISettingsObject>(configPath);
    INISettingsObject *config = settingsFile.get();
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settingsFile), stagingPath());
    m_instance->registerTypeSettings();
    // Everything below goes into the file in one write, also when a step fails.
    config->suspendSave();
    auto resume = qScopeGuard([config] { config->resumeSave(); });

    PackProfile *components = m_instance->packProfile();
    components->markBuiltFromScratch();
    if (!components->assignComponentVersion(QStringLiteral("net.minecraft"), m_minecraftVersion, true))
        return tr("Could not set Minecraft %1 in the new instance.").arg(m_minecraftVersion);
    if (!m_loaderVersion.isEmpty() &&
        !components->assignComponentVersion(QStringLiteral("net.fabricmc.fabric-loader"), m_loaderVersion, true))
        return tr("Could not set Fabric Loader %1 in the new instance.").arg(m_loaderVersion);

    const QString name = composedName().isEmpty() ? tr("Veltrane Client") : composedName();
    const QString icon = iconKey().isEmpty() ? QStringLiteral("default") : iconKey();
    const QList<std::pair<QString, QVariant>> values{{QStringLiteral("name"), name},
                                                     {QStringLiteral("iconKey"), icon},
                                                     {QStringLiteral("VeltraneManaged"), true},
                                                     {QStringLiteral("VeltraneChannel"), m_channelId},
                                                     {QStringLiteral("VeltraneMinecraftVersion"), m_minecraftVersion}};
    for (const auto &[id, value] : values) {
        if (!config->setValue(id, value))
            return tr("Could not set %1 of the new instance.").arg(id);
    }

    if (!components->flushPendingSave())
        return tr("Could not write the component list of the new instance in %1.").arg(stagingPath());
    m_instance->saveNow();
    resume.dismiss();
    config->resumeSave();
    // The settings object keeps a failed write to itself: what counts is what the file holds. A
    // value equal to its default is not written, and reads back as that default.
    IniStore written;
    const bool complete =
        written.load(configPath) && std::all_of(values.cbegin(), values.cend(), [&written, config](const auto &entry) {
            const QVariant fallback = config->findSetting(entry.first)->defaultValue();
            return written.valueOr(entry.first, fallback).toString() == entry.second.toString();
        });
    if (!complete)
        return tr("Could not write the settings of the new instance to %1.").arg(configPath);
    return {};
}
