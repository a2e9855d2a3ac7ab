/*
 * Shows the account model in a single-selection list and remembers the account that is current
 * when the dialog is accepted. OK and a double click both end in accept(), which reads the account
 * from the model before closing.
 */
#include "ui/dialogs/ProfileSelectDialog.h"

#include "minecraft/auth/AccountList.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

ProfileSelectDialog::ProfileSelectDialog(const QString &message, int flags, AccountList *accounts, QWidget *parent)
    : QDialog(parent), m_flags(flags)
{
    setWindowTitle(tr("Select an Account"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(message, this);
    label->setWordWrap(true);
    m_list = new QListView(this);
    m_list->setModel(accounts);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_globalDefault = new QCheckBox(tr("Use as default?"), this);
    // The box is created in either case and only hidden without the flag, so m_globalDefault is
    // never null after construction.
    m_globalDefault->setVisible(flags & GlobalDefaultCheckbox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(m_globalDefault);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ProfileSelectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListView::doubleClicked, this, &ProfileSelectDialog::accept);
}

bool ProfileSelectDialog::useAsGlobalDefault() const
{
    return (m_flags & GlobalDefaultCheckbox) && m_globalDefault->isChecked();
}

void ProfileSelectDialog::accept()
{
    const QModelIndex current = m_list->currentIndex();
    // Without a current row m_selected stays null and the dialog is still accepted, so callers
    // must check the account and not only the result.
    if (current.isValid())
        m_selected = current.data(AccountList::AccountObjectRole).value<MinecraftAccount::Ptr>();
    QDialog::accept();
}
