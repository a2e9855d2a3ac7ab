#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/launch/LaunchMode.h"

#include <QString>

class MinecraftAccount;

// What one launch carries of its account: the names and tokens the game is started with.
// Passed around as std::shared_ptr<AuthSession>. The tokens in it never go to a log.
struct AuthSession {
    QString session;     // "token:<access token>:<profile id>", or "-" without an access token
    QString accessToken; // the game-services access token; "0" when the launch has none
    QString playerName;
    QString uuid;     // the profile id handed to the game: 32 lower-case hexadecimal digits
    QString userType; // "msa", "offline" or "unknown"
    LaunchMode launchMode = LaunchMode::Normal; // set by whoever starts the launch
    // The very account object the launch runs with: an online launch holds a use of it while
    // the game runs, so no other account of the same player name is taken for it. Empty: none.
    shared_qobject_ptr<MinecraftAccount> account;
};
