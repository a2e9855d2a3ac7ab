#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Appearance" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class AppearancePage : public QWidget, public BasePage {
public:
    AppearancePage() = default;

    QString id() const override { return QStringLiteral("appearance-settings"); }
    QString displayName() const override { return QCoreApplication::translate("AppearancePage", "Appearance"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("appearance")); }
};
