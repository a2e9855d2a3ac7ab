/*
 * Turns the appearance widget into a settings page: the inherited widget does the loading, saving
 * and translating, and the page forwards the dialog's calls to it.
 */
#pragma once

#include "ui/pages/BasePage.h"
#include "ui/widgets/settings/AppearanceWidget.h"

#include <QVBoxLayout>

// The "Appearance" page of the settings dialog: the appearance widget with the page's identity.
class AppearancePage : public AppearanceWidget, public BasePage {
    Q_OBJECT

public:
    AppearancePage() { topLayout()->setContentsMargins(0, 0, 6, 0); }

    QString id() const override { return QStringLiteral("appearance-settings"); }
    QString displayName() const override { return tr("Appearance"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("appearance")); }
    QString helpPage() const override { return QStringLiteral("Launcher-settings"); }
    bool apply() override
    {
        // Nothing here can refuse to apply, so true is returned whatever was chosen.
        applySettings();
        return true;
    }
    void retranslate() override { retranslateUi(); }
};
