/*
 * Holds the one ModpackHandOver the program shares, null until install() sets it.
 */
#include "minecraft/instances/ModpackHandOver.h"

namespace {

// Not owned: install() overwrites the pointer without deleting the former object.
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
