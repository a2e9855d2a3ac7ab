#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Proxy" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class ProxyPage : public QWidget, public BasePage {
public:
    ProxyPage() = default;

    QString id() const override { return QStringLiteral("proxy-settings"); }
    QString displayName() const override { return QCoreApplication::translate("ProxyPage", "Proxy"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("proxy")); }
};
