/*
 * Chooses what opens a folder: game instances come from the installed creator, and a NullInstance
 * carrying a reason stands in when there is none. The settings are moved along either path, so the
 * caller no longer holds them afterwards.
 */
#include "minecraft/instances/discovery/InstanceFactory.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/NullInstance.h"

#include <QCoreApplication>

#include <utility>

namespace {

InstanceFactory::Creator &gameCreator()
{
    // Built on the first call and shared by setGameCreator() and createGame(); it tests false
    // until a creator is installed.
    static InstanceFactory::Creator creator;
    return creator;
}

} // namespace

bool InstanceFactory::isGameType(const QString &type)
{
    return type.isEmpty() || type == QLatin1String("OneSix");
}

void InstanceFactory::setGameCreator(Creator creator)
{
    gameCreator() = std::move(creator);
}

std::unique_ptr<BaseInstance> InstanceFactory::createGame(SettingsObject *globalSettings,
                                                          std::unique_ptr<SettingsObject> settings,
                                                          const QString &rootDir)
{
    const QString reason = QCoreApplication::translate("InstanceFactory", "Game instances cannot be opened in this build");
    if (!gameCreator())
        return createBroken(globalSettings, std::move(settings), rootDir, reason);
    // The placeholder covers only a missing creator: a null result from this call is passed on.
    return gameCreator()(globalSettings, std::move(settings), rootDir);
}

std::unique_ptr<BaseInstance> InstanceFactory::createBroken(SettingsObject *globalSettings,
                                                            std::unique_ptr<SettingsObject> settings,
                                                            const QString &rootDir, const QString &reason)
{
    return std::make_unique<NullInstance>(globalSettings, std::move(settings), rootDir, reason);
}
