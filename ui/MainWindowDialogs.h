#pragma once

#include "minecraft/auth/MinecraftAccount.h"

#include <QString>

class QWidget;

// Every box and dialog the main window opens, in one place a test answers by script. Texts may
// hold outside words (server replies, file names, news): boxes show them as plain text.
class MainWindowDialogs {
public:
    virtual ~MainWindowDialogs() = default;

    // Yes and No, No the default; true for Yes.
    virtual bool askQuestion(QWidget *parent, const QString &title, const QString &text) = 0;
    // A critical box with OK; returns once it is closed.
    virtual void showError(QWidget *parent, const QString &title, const QString &text) = 0;
    // A warning box with OK that stays open: returns at once.
    virtual void showWarning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void showAbout(QWidget *parent) = 0;
    virtual void showSkinManager(QWidget *parent, const MinecraftAccount::Ptr &account) = 0;
};
