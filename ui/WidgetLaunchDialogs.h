#pragma once

#include "minecraft/launch/LaunchDialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

// The launch's questions and boxes as the desktop shows them: message boxes, the progress
// dialog and the account dialogs, over the window the application names.
class WidgetLaunchDialogs : public LaunchDialogs {
public:
    // Opens the instance's window on a page; the application's.
    using WindowOpener = std::function<void(const QString &page)>;

    explicit WidgetLaunchDialogs(WindowOpener openWindow);

    void setParentWidget(QWidget *parent) override { m_parent = parent; }
    bool parentIsInstanceWindow() const override;
    void openInstanceWindow(const QString &page) override;

    AccountChoice chooseAccount(const QString &message) override;
    Task::RunState runTaskModal(Task *task, const QString &skipLabel) override;
    bool askYesNoWarning(const QString &title, const QString &text) override;
    bool askYesNoQuestion(const QString &title, const QString &text) override;
    MinecraftAccount::Ptr signInMicrosoftAccount() override;
    bool setUpProfile(const MinecraftAccount::Ptr &account) override;
    std::optional<QString> askOfflineName(const QString &title, const QString &message,
                                          const QString &name) override;
    void showCritical(const QString &title, const QString &text, bool overParent) override;
    bool waitForProfiler(const QString &title, const QString &text, const QString &checkBoxText,
                         const QString &buttonText) override;

    void showModal(Kind kind, const QString &title, const QString &text) override;
    void show(Kind kind, const QString &title, const QString &text) override;

private:
    bool askYesNo(QMessageBox::Icon icon, const QString &title, const QString &text);

    WindowOpener m_openWindow;
    QPointer<QWidget> m_parent; // not owned
};
