#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/global/game/MinecraftSettingsWidget.h"

// The "Minecraft" page of the settings dialog: the game settings form over the global settings.
// The global Java settings have a page of their own.
class MinecraftPage : public MinecraftSettingsWidget, public BasePage {
    Q_OBJECT

public:
    MinecraftPage();

    QString id() const override { return QStringLiteral("minecraft-settings"); }
    QString displayName() const override { return tr("Minecraft"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("minecraft")); }
    QString helpPage() const override { return QStringLiteral("Minecraft-settings"); }
    // Writes the form's settings; never refuses.
    bool apply() override;
};
