#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Tools" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class ExternalToolsPage : public QWidget, public BasePage {
public:
    ExternalToolsPage() = default;

    QString id() const override { return QStringLiteral("external-tools"); }
    QString displayName() const override { return QCoreApplication::translate("ExternalToolsPage", "Tools"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("externaltools")); }
};
