/*
 * Keeps the dialog's offer in step with the pack and version held in m_choice. takeRow records the
 * pack, takeVersion the version, and readyToOffer tells whether a task may follow; m_choice can
 * call withdrawOffer through the callback it gets on construction.
 */
#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/PackLogoCache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QModelIndex>

ModpackProviderBasePage::ModpackProviderBasePage(NewInstanceDialog *dialog)
    : m_dialog(dialog), m_choice([this] { withdrawOffer(); })
{
}

void ModpackProviderBasePage::setSearchTerm(const QString &term)
{
    m_searchField->setText(term);
}

QString ModpackProviderBasePage::searchTerm() const
{
    return m_searchField->text();
}

bool ModpackProviderBasePage::takeRow(const QModelIndex &current, const QString &pack, QComboBox *versionBox)
{
    if (current.isValid())
        m_choice.choose(pack);
    else
        m_choice.clear();
    // Emptied after the choice has changed, so that whatever reacts to the box's signals already
    // finds the new pack.
    versionBox->clear();
    return m_choice.hasPack();
}

bool ModpackProviderBasePage::takeVersion(const QString &version)
{
    m_choice.chooseVersion(version);
    return m_choice.hasVersion();
}

bool ModpackProviderBasePage::readyToOffer()
{
    if (!isOpened)
        return false;
    if (!m_choice.isComplete()) {
        withdrawOffer();
        return false;
    }
    return true;
}

void ModpackProviderBasePage::withdrawOffer()
{
    if (isOpened)
        m_dialog->offerTask(QString(), {});
}
std::function<void(const QString &)> ModpackProviderBasePage::iconSuggestion(const QString &prefix,
                                                                             const QString &logoName) const
{
    const QString key = PackLogoCache::iconKey(prefix, logoName);
    // The callback holds the dialog's pointer instead of this, so it may outlive the page but not
    // the dialog.
    NewInstanceDialog *dialog = m_dialog;
    return [dialog, key](const QString &path) {
        if (!key.isEmpty())
            dialog->applySuggestedIconFile(path, key);
    };
}
