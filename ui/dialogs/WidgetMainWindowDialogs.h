#pragma once

#include "ui/MainWindowDialogs.h"

#include <QCoreApplication>

// The main window's boxes as message boxes.
class WidgetMainWindowDialogs : public MainWindowDialogs {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    bool askQuestion(QWidget *parent, const QString &title, const QString &text) override;
    void showError(QWidget *parent, const QString &title, const QString &text) override;
    void showWarning(QWidget *parent, const QString &title, const QString &text) override;
    void showAbout(QWidget *parent) override;
    void showSkinManager(QWidget *parent, const MinecraftAccount::Ptr &account) override;
};
