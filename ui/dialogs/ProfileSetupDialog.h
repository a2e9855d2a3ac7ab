#pragma once

#include "minecraft/auth/MinecraftAccount.h"

#include <QDialog>

// Lets the user create the game profile of a Microsoft account that has none; accepted when a
// profile was set up. Creating profiles is not available yet: the dialog says so and can only
// be cancelled, which gives up the launch instead of starting a game without a player.
class ProfileSetupDialog : public QDialog {
    Q_OBJECT

public:
    ProfileSetupDialog(MinecraftAccount::Ptr account, QWidget *parent = nullptr);

private:
    MinecraftAccount::Ptr m_account;
};
