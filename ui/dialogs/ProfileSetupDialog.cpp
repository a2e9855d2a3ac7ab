/*
 * Shows a wrapped message above a button box that holds Cancel alone. Cancel has the reject role,
 * and no widget here is connected to accept(), so pressing the button ends the dialog with
 * Rejected.
 */
#include "ui/dialogs/ProfileSetupDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

ProfileSetupDialog::ProfileSetupDialog(MinecraftAccount::Ptr account, QWidget *parent)
    : QDialog(parent), m_account(std::move(account))
{
    setWindowTitle(tr("Set up a Minecraft profile"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("This Microsoft account has no Minecraft profile yet. Choose a player name on the "
                                "Minecraft website, then launch again."),
                             this);
    label->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
