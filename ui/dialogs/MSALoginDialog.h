#pragma once

#include "minecraft/auth/MinecraftAccount.h"

#include <QDialog>

class QLabel;

// Signs a new Microsoft account in: runs its browser login, shows the flow's status (the
// sign-in page opens in the browser, a device code when one is given) and closes when the flow
// ends.
class MSALoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit MSALoginDialog(QWidget *parent = nullptr);

    // The account signed in; null when cancelled or failed.
    static MinecraftAccount::Ptr newAccount(QWidget *parent);

private:
    MinecraftAccount::Ptr run();

    QLabel *m_status = nullptr;
};
