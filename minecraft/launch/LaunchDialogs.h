#pragma once

#include "core/tasks/Task.h"
#include "java/JavaPrompts.h"
#include "minecraft/auth/MinecraftAccount.h"

#include <QString>

#include <optional>

class QWidget;

// What a launch asks the user and shows them while it prepares: the windows live in ui/, a test
// answers with a script. Every box and dialog opens over the parent widget unless said otherwise
// and returns once the user has closed it. Texts and titles come translated from the caller.
// As JavaPrompts it shows the boxes of the Java argument check.
class LaunchDialogs : public JavaPrompts {
public:
    struct AccountChoice {
        MinecraftAccount::Ptr account; // null when none was chosen
        bool makeDefault = false;      // the "use as default" check box was checked
    };

    // The window the dialogs open over (not owned; null for none).
    virtual void setParentWidget(QWidget *parent) = 0;
    // Whether that window is the instance's own window.
    virtual bool parentIsInstanceWindow() const = 0;
    // Shows (or raises) the instance's window, on the named page ("console"), or its default page
    // for an empty name.
    virtual void openInstanceWindow(const QString &page) = 0;

    // The account list to pick from, with the message above it and a "use as default" box.
    virtual AccountChoice chooseAccount(const QString &message) = 0;
    // Runs the task in a modal progress dialog whose skip button, labelled skipLabel, aborts it;
    // starts the task unless it runs already. Returns the state the task ended in.
    virtual Task::RunState runTaskModal(Task *task, const QString &skipLabel) = 0;
    // A warning with Yes (the default) and No; true for Yes.
    virtual bool askYesNoWarning(const QString &title, const QString &text) = 0;
    // A question with Yes (the default) and No; true for Yes.
    virtual bool askYesNoQuestion(const QString &title, const QString &text) = 0;
    // Signs a new Microsoft account in; null when cancelled or failed.
    virtual MinecraftAccount::Ptr signInMicrosoftAccount() = 0;
    // Lets the user create the game profile of the account; true when one was set up.
    virtual bool setUpProfile(const MinecraftAccount::Ptr &account) = 0;
    // Asks for an offline player name, with name filled in first; none when cancelled.
    virtual std::optional<QString> askOfflineName(const QString &title, const QString &message,
                                                  const QString &name) = 0;
    // A critical box with one Ok button; without a parent when overParent is false.
    virtual void showCritical(const QString &title, const QString &text, bool overParent = true) = 0;
    // The information box that holds the launch while a profiler is set up, with one accepting
    // button and a check box; true when the check box was checked.
    virtual bool waitForProfiler(const QString &title, const QString &text, const QString &checkBoxText,
                                 const QString &buttonText) = 0;
};
