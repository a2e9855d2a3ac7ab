/*
 * Stands in for the launch dialogs in tests, so that a launch runs without a window or a person to
 * answer it. Questions return at once with a refusal or an empty value, while the calls that
 * display a message append to one list the test owns. The test reads that list afterwards, with
 * the boxes in the order they came.
 */
#pragma once

#include "minecraft/launch/LaunchDialogs.h"

#include <QStringList>

// Answers no question and lets every launch go on; notes the boxes shown as "<title>|<text>".
class SilentLaunchDialogs : public LaunchDialogs {
public:
    // Keeps a reference, not a copy: the list must outlive this object.
    explicit SilentLaunchDialogs(QStringList &shown) : m_shown(shown) {}
    void setParentWidget(QWidget *) override {}
    bool parentIsInstanceWindow() const override { return true; }
    void openInstanceWindow(const QString &) override {}
    AccountChoice chooseAccount(const QString &) override { return {}; }
    // The task is never started here; the caller is simply told that it succeeded.
    Task::RunState runTaskModal(Task *, const QString &) override { return Task::RunState::Succeeded; }
    bool askYesNoWarning(const QString &, const QString &) override { return false; }
    bool askYesNoQuestion(const QString &, const QString &) override { return false; }
    MinecraftAccount::Ptr signInMicrosoftAccount() override { return {}; }
    bool setUpProfile(const MinecraftAccount::Ptr &) override { return false; }
    std::optional<QString> askOfflineName(const QString &, const QString &, const QString &) override { return {}; }
    void showCritical(const QString &title, const QString &text, bool) override { m_shown.append(title + "|" + text); }
    bool waitForProfiler(const QString &, const QString &, const QString &, const QString &) override { return false; }
    void showModal(Kind, const QString &title, const QString &text) override { m_shown.append(title + "|" + text); }
    void show(Kind, const QString &title, const QString &text) override { m_shown.append(title + "|" + text); }

private:
    QStringList &m_shown;
};
