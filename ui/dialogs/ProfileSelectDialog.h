#pragma once

#include "minecraft/auth/MinecraftAccount.h"

#include <QDialog>
#include <QString>

class AccountList;
class QCheckBox;
class QListView;

// Lets the user pick one of the accounts, with a message above the list. With the flag
// GlobalDefaultCheckbox it offers to make the choice the default account.
class ProfileSelectDialog : public QDialog {
    Q_OBJECT

public:
    enum Flag { NoFlags = 0, GlobalDefaultCheckbox = 1 };

    // accounts may be null: the list is then empty.
    ProfileSelectDialog(const QString &message, int flags, AccountList *accounts, QWidget *parent = nullptr);

    // Null when the dialog was cancelled or nothing was selected.
    MinecraftAccount::Ptr selectedAccount() const { return m_selected; }
    bool useAsGlobalDefault() const;

    void accept() override;

private:
    int m_flags;
    QListView *m_list = nullptr;
    QCheckBox *m_globalDefault = nullptr;
    MinecraftAccount::Ptr m_selected;
};
