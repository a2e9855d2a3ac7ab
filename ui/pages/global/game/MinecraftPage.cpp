/*
 * Hosts the game settings form for the global settings and saves it on apply.
 */
#include "ui/pages/global/game/MinecraftPage.h"

MinecraftPage::MinecraftPage() : MinecraftSettingsWidget(nullptr) {}

bool MinecraftPage::apply()
{
    saveSettings();
    return true;
}
