#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/PackLogoCache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QModelIndex>

void ModpackProviderBasePage::setSearchTerm(const QString &term)
{
    m_searchField->setText(term);
}

QString ModpackProviderBasePage::searchTerm() const
{
    return m_searchField->text();
}

bool ModpackProviderBasePage::takeRow(const QModelIndex &current, QComboBox *versionBox)
{
    versionBox->clear();
    if (current.isValid())
        return true;
    if (isOpened)
        withdrawOffer();
    return false;
}

bool ModpackProviderBasePage::takeVersion(const QString &version)
{
    m_chosenVersion = version;
    return !version.isEmpty();
}

bool ModpackProviderBasePage::readyToOffer()
{
    if (!isOpened)
        return false;
    if (m_chosenVersion.isEmpty()) {
        withdrawOffer();
        return false;
    }
    return true;
}

void ModpackProviderBasePage::withdrawOffer()
{
    m_dialog->offerTask(QString(), {});
}

std::function<void(const QString &)> ModpackProviderBasePage::iconSuggestion(const QString &prefix,
                                                                             const QString &logoName) const
{
    const QString key = PackLogoCache::iconKey(prefix, logoName);
    NewInstanceDialog *dialog = m_dialog;
    return [dialog, key](const QString &path) {
        if (!key.isEmpty())
            dialog->applySuggestedIconFile(path, key);
    };
}
