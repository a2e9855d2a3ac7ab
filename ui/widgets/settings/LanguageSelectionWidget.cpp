/*
 * Shows the available languages in a list and switches the application to the row the user
 * selects, with a check box for using the system's regional formats. The Translations object
 * passed in supplies the model and carries out the switch. Control runs both ways: a new row
 * applies its language, and a change of the Language setting elsewhere moves the selection. The
 * constructor leaves the label and check box texts to retranslateTexts().
 */
#include "ui/widgets/settings/LanguageSelectionWidget.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "ui/widgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <QVBoxLayout>

LanguageSelectionWidget::LanguageSelectionWidget(Translations translations, QWidget *parent)
    : QWidget(parent), m_translations(std::move(translations))
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    m_languageView = new QTreeView(this);
    m_languageView->setObjectName(QStringLiteral("languageView"));
    m_languageView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_languageView->setAlternatingRowColors(true);
    m_languageView->setRootIsDecorated(false);
    m_languageView->setItemsExpandable(false);
    m_languageView->setWordWrap(true);
    m_languageView->header()->setCascadingSectionResizes(true);
    m_languageView->header()->setStretchLastSection(false);
    layout->addWidget(m_languageView);

    m_helpUsLabel = new QLabel(this);
    m_helpUsLabel->setObjectName(QStringLiteral("helpUsLabel"));
    m_helpUsLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_helpUsLabel->setOpenExternalLinks(true);
    m_helpUsLabel->setWordWrap(true);
    layout->addWidget(m_helpUsLabel);

    m_formatCheckbox = new WrappingCheckBox(this);
    m_formatCheckbox->setObjectName(QStringLiteral("formatCheckbox"));
    // Set before the signal is connected, so that loading the value neither writes it back nor
    // replaces the default locale.
    m_formatCheckbox->setChecked(AppServices::boolSetting(QStringLiteral("UseSystemLocale")));
    layout->addWidget(m_formatCheckbox);

    // The model comes first: it creates the selection model connected below and the columns that
    // the header modes refer to.
    m_languageView->setModel(m_translations.model);
    m_languageView->setCurrentIndex(m_translations.currentLanguageIndex());
    m_languageView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise overwrite this mode.
    m_languageView->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    connect(m_formatCheckbox, &QCheckBox::toggled, this, &LanguageSelectionWidget::formatCheckChanged);
    // Connected after the current row is set, so opening the widget does not apply the language
    // again.
    connect(m_languageView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &LanguageSelectionWidget::languageRowChanged);
    AppServices *services = AppServices::instance();
    SettingsObject *settings = services ? services->globalSettings() : nullptr;
    if (const auto language = settings ? settings->findSetting(QStringLiteral("Language")) : nullptr)
        connect(language.get(), &Setting::SettingChanged, this, &LanguageSelectionWidget::languageSettingChanged);
}

// Gives an empty string when no row is current, as an invalid index has no data.
QString LanguageSelectionWidget::chosenLanguageKey() const
{
    return m_languageView->currentIndex().data(Qt::UserRole).toString();
}

void LanguageSelectionWidget::retranslateTexts()
{
    m_helpUsLabel->setText(tr("Don't see your language or the quality is poor?<br/><a href=\"%1\">Help us with "
                              "translations!</a>")
                               .arg(BuildInfo::current().translationsHelpUrl));
    m_formatCheckbox->setText(tr("Use system regional standards"));
}

void LanguageSelectionWidget::languageRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current == previous)
        return;
    const QString key = current.data(Qt::UserRole).toString();
    m_translations.applyLanguage(key);
    m_translations.refreshLanguage(key);
}

void LanguageSelectionWidget::languageSettingChanged(const Setting &, const QVariant &)
{
    // If that row is already current, no row change is emitted, which ends the round trip of a
    // change that began in this list.
    m_languageView->setCurrentIndex(m_translations.currentLanguageIndex());
}

void LanguageSelectionWidget::formatCheckChanged(bool useSystemLocale)
{
    AppServices *services = AppServices::instance();
    if (SettingsObject *settings = services ? services->globalSettings() : nullptr)
        settings->setValue(QStringLiteral("UseSystemLocale"), useSystemLocale);
    // Affects QLocale objects default-constructed from now on; existing ones keep their formats.
    // It takes effect even when there are no settings to save to.
    QLocale::setDefault(useSystemLocale ? QLocale::system() : QLocale(m_translations.selectedLanguage()));
}
