#pragma once

#include "ui/pages/BasePage.h"

#include <QWidget>

class LanguageSelectionWidget;

// The "Language" page of the settings dialog. A picked language shows at once; "Language" is
// stored only when the dialog applies.
class LanguagePage : public QWidget, public BasePage {
    Q_OBJECT

public:
    LanguagePage();

    QString id() const override { return QStringLiteral("language-settings"); }
    QString displayName() const override { return tr("Language"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("language")); }
    QString helpPage() const override { return QStringLiteral("Language-settings"); }
    bool apply() override;
    void retranslate() override;

    LanguageSelectionWidget *selectionWidget() const { return m_selection; }

private:
    LanguageSelectionWidget *m_selection = nullptr;
    QString m_loadedKey;
};
