#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Launcher" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class LauncherPage : public QWidget, public BasePage {
public:
    LauncherPage() = default;

    QString id() const override { return QStringLiteral("launcher-settings"); }
    QString displayName() const override { return QCoreApplication::translate("LauncherPage", "Launcher"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("settings")); }
};
