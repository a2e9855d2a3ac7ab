#pragma once

#include <QString>

#include <functional>
#include <memory>

class BaseInstance;
class SettingsObject;

// Makes the instance object for a folder from its opened settings and its "InstanceType". The
// game's own type is made by the one creator the game instance installs at start-up; until one
// is installed, such folders open as broken placeholders that say so.
class InstanceFactory {
public:
    using Creator = std::function<std::unique_ptr<BaseInstance>(
        SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings, const QString &rootDir)>;

    // "OneSix", or no type at all (case-sensitive).
    static bool isGameType(const QString &type);

    // Installs the creator of game instances; an empty one removes it. GUI thread, before the
    // instance list loads.
    static void setGameCreator(Creator creator);

    // A game instance for the folder as the installed creator makes it (null when it makes none);
    // a broken placeholder when no creator is installed.
    static std::unique_ptr<BaseInstance> createGame(SettingsObject *globalSettings,
                                                    std::unique_ptr<SettingsObject> settings, const QString &rootDir);

    // A broken placeholder for a folder that cannot be opened, showing why.
    static std::unique_ptr<BaseInstance> createBroken(SettingsObject *globalSettings,
                                                      std::unique_ptr<SettingsObject> settings,
                                                      const QString &rootDir, const QString &reason);
};
