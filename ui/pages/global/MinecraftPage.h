#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Minecraft" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class MinecraftPage : public QWidget, public BasePage {
public:
    MinecraftPage() = default;

    QString id() const override { return QStringLiteral("minecraft-settings"); }
    QString displayName() const override { return QCoreApplication::translate("MinecraftPage", "Minecraft"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("minecraft")); }
};
