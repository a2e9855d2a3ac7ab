#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/global/game/MinecraftSettingsWidget.h"

class BaseInstance;

// The "Settings" page of an instance's window: the game settings form over the instance's
// settings, its groups overriding the global ones. It saves itself before the global settings
// dialog opens and reloads after that dialog applied, so that neither side loses the other's
// edits.
class InstanceSettingsPage : public MinecraftSettingsWidget, public BasePage {
    Q_OBJECT

public:
    explicit InstanceSettingsPage(BaseInstance *instance);

    QString id() const override { return QStringLiteral("settings"); }
    QString displayName() const override { return tr("Settings"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("instance-settings")); }
    QString helpPage() const override { return QStringLiteral("Instance-settings"); }
    // Writes the form's settings with one write of the instance's settings file; never refuses.
    bool apply() override;

private:
    QPointer<BaseInstance> m_pageInstance;
};
