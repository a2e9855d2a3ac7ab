#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Java" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class JavaPage : public QWidget, public BasePage {
public:
    JavaPage() = default;

    QString id() const override { return QStringLiteral("java-settings"); }
    QString displayName() const override { return QCoreApplication::translate("JavaPage", "Java"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("java")); }
};
