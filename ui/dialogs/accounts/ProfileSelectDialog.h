#pragma once

#include "minecraft/auth/MinecraftAccount.h"

#include <QDialog>
#include <QString>

class AccountList;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListView;

// Lets the user pick one of the accounts, with a message above the list, and optionally make the
// pick a default. OK or a double click on an account confirms it; callers read selectedAccount,
// which stays null when the dialog was cancelled or no account was selected.
class ProfileSelectDialog : public QDialog {
    Q_OBJECT

public:
    enum Flag { NoFlags = 0, ShowGlobalDefault = 1, ShowInstanceDefault = 2 };

    // accounts may be null: the list is then empty.
    ProfileSelectDialog(const QString &message, int flags, AccountList *accounts, QWidget *parent = nullptr);

    MinecraftAccount::Ptr selectedAccount() const { return m_selected; }
    bool useAsGlobalDefault() const;
    bool useAsInstanceDefault() const;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void buildForm();
    void retranslateUi();

    QLabel *m_msgLabel = nullptr;
    QListView *m_view = nullptr;
    QCheckBox *m_globalDefaultCheck = nullptr;
    QCheckBox *m_instDefaultCheck = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    MinecraftAccount::Ptr m_selected;
};
