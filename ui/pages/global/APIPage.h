#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "APIs" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class APIPage : public QWidget, public BasePage {
public:
    APIPage() = default;

    QString id() const override { return QStringLiteral("apis"); }
    QString displayName() const override { return QCoreApplication::translate("APIPage", "APIs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("worlds")); }
};
