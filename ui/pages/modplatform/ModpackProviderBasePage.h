#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/modplatform/PackChoice.h"

#include <QString>

#include <functional>

class NewInstanceDialog;
class QComboBox;
class QLineEdit;
class QModelIndex;

// A page of the new-instance dialog that browses one modpack platform. The dialog carries the
// search text from one such page to the next; the page offers the dialog the install of the
// version the user chose, and nothing else: the choice and its requests are held in one
// PackChoice. What the pages do alike between the choice and the offer is here.
class ModpackProviderBasePage : public BasePage {
public:
    // The text of the page's search field.
    void setSearchTerm(const QString &term);
    QString searchTerm() const;

    // What the user chose, for tests.
    const PackChoice &choice() const { return m_choice; }

protected:
    explicit ModpackProviderBasePage(NewInstanceDialog *dialog);

    // The field that holds the search text; set once the form is built.
    void setSearchField(QLineEdit *field) { m_searchField = field; }
    // A new current row is a new choice of the pack named pack: the offer is withdrawn and the
    // version box emptied. False when no row is current: then nothing is chosen.
    bool takeRow(const QModelIndex &current, const QString &pack, QComboBox *versionBox);
    // Remembers the version chosen in the version box; an emptied box forgets it and withdraws
    // the offer. True when a version was chosen, and the offer is to follow it.
    bool takeVersion(const QString &version);
    QString chosenVersion() const { return m_choice.version().toString(); }
    // Whether to make an offer: only while the page is open, and only for a chosen pack and
    // version (else the offer is withdrawn).
    bool readyToOffer();
    // Takes the offer back from the dialog; only the open page has one there.
    void withdrawOffer();
    // The callback that makes a fetched logo the suggested icon of the new instance, under
    // PackLogoCache::iconKey(prefix, logoName); it does nothing when that key is empty.
    std::function<void(const QString &)> iconSuggestion(const QString &prefix, const QString &logoName) const;

    NewInstanceDialog *m_dialog; // not owned: it owns this page
    PackChoice m_choice;

private:
    QLineEdit *m_searchField = nullptr; // not owned: the page's child
};
