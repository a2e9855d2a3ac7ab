#include "ui/pages/global/launcher/LanguagePage.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/widgets/settings/LanguageSelectionWidget.h"

#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Without the program's translations (a page shown outside the application) the list is empty
// and picking does nothing.
LanguageSelectionWidget::Translations languagePageNoTranslations(QObject *owner)
{
    LanguageSelectionWidget::Translations translations;
    translations.model = new QStringListModel(owner);
    translations.applyLanguage = [](const QString &) { return false; };
    translations.refreshLanguage = [](const QString &) {};
    translations.currentLanguageIndex = [] { return QModelIndex(); };
    translations.selectedLanguage = [] { return QString(); };
    return translations;
}

} // namespace

LanguagePage::LanguagePage()
{
    setObjectName(QStringLiteral("languagePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto translations = SettingsPagesHost::current().languageTranslations();
    m_selection = new LanguageSelectionWidget(translations ? *translations : languagePageNoTranslations(this), this);
    layout->addWidget(m_selection);
    m_selection->retranslateTexts();
    m_loadedKey = m_selection->chosenLanguageKey();
}

bool LanguagePage::apply()
{
    AppServices *services = AppServices::instance();
    SettingsObject *settings = services ? services->globalSettings() : nullptr;
    const QString key = m_selection->chosenLanguageKey();
    // Only a language the user picked here is stored: the row shown for a stored language the
    // index no longer lists must not replace it.
    if (!settings || key == m_loadedKey)
        return true;
    settings->setValue(QStringLiteral("Language"), key);
    m_loadedKey = key;
    return true;
}

void LanguagePage::retranslate()
{
    m_selection->retranslateTexts();
}
