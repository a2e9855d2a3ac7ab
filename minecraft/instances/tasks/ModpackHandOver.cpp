/*
 * Holds the process-wide hand-over implementation, null until one is installed; the pointer owns
 * nothing.
 */
#include "minecraft/instances/tasks/ModpackHandOver.h"

namespace {

ModpackHandOver *installed = nullptr;

} // namespace

ModpackHandOver *ModpackHandOver::instance()
{
    return installed;
}

void ModpackHandOver::install(ModpackHandOver *handOver)
{
    installed = handOver;
}
