#pragma once

#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchMode.h"

#include <functional>

class BaseInstance;
class QMenu;

// The launch menu of the windows' launch buttons, made from the entries the instance lists.
namespace LaunchMenu {

// Starts a launch of the instance: the application's launch in the program, a recorder in
// tests. An empty account lets the launch pick one.
using Launcher = std::function<void(BaseInstance *instance, LaunchMode mode, const MinecraftAccount::Ptr &account)>;

// Adds the instance's launch menu to a menu the caller has made or emptied with
// MenuEntries::clear. The actions and the profiler group belong to the menu; choosing a profiler
// stores it in the instance.
void fill(QMenu *menu, BaseInstance *instance, const Launcher &launch);

} // namespace LaunchMenu
