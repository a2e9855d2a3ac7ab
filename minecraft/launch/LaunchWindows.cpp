/*
 * Keeps one process-wide pointer, null until install() sets it, and never deletes its target.
 */
#include "minecraft/launch/LaunchWindows.h"

namespace {

LaunchWindows *installedWindows = nullptr;

} // namespace

LaunchWindows *LaunchWindows::installed()
{
    return installedWindows;
}

void LaunchWindows::install(LaunchWindows *windows)
{
    installedWindows = windows;
}
