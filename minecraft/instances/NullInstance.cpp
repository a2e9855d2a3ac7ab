/*
 * Gives BaseInstance's callers harmless answers for a folder that cannot be played: no launch
 * task, an empty menu and a status text with the reason.
 */
#include "minecraft/instances/NullInstance.h"

#include "minecraft/instances/LaunchMenuEntry.h"

#include <utility>

NullInstance::NullInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings,
                           const QString &rootDir, const QString &reason)
    : BaseInstance(globalSettings, std::move(settings), rootDir), m_reason(reason)
{
    // Set during construction, so the instance is already marked broken when its creator gets it.
    setBroken(true);
}

// The arguments are released on return; nothing is stored and nothing announced.
LaunchTask *NullInstance::buildLaunchTask(std::shared_ptr<AuthSession>, std::shared_ptr<MinecraftTarget>)
{
    return nullptr;
}

QString NullInstance::statusText() const
{
    // Chosen at each call, so the default text is translated into the language then in use.
    return m_reason.isEmpty() ? tr("Unknown instance type") : m_reason;
}

QStringList NullInstance::detailedDescription(std::shared_ptr<AuthSession>, std::shared_ptr<MinecraftTarget>)
{
    return {QStringLiteral("Null instance - placeholder.")};
}

QList<LaunchMenuEntry> NullInstance::launchMenu()
{
    return {};
}
