#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Language" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class LanguagePage : public QWidget, public BasePage {
public:
    LanguagePage() = default;

    QString id() const override { return QStringLiteral("language-settings"); }
    QString displayName() const override { return QCoreApplication::translate("LanguagePage", "Language"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("language")); }
};
