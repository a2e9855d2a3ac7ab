/*
 * Saves the inherited settings form on apply and always reports success.
 */
#include "ui/pages/global/MinecraftPage.h"

MinecraftPage::MinecraftPage() : MinecraftSettingsWidget(nullptr) {}

bool MinecraftPage::apply()
{
    saveSettings();
    return true;
}
