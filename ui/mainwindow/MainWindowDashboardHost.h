/*
 * Forwards the dashboard presenter's calls to the main window and keeps no state of its own beyond
 * a reference to it, so the window must outlive this object. The window itself also serves as the
 * parent for dialogs.
 */
#pragma once

#include "ui/mainwindow/MainWindow.h"
#include "ui/dashboard/VeltraneDashboardHost.h"

// The main window as the dashboard presenter's host.
class MainWindowDashboardHost : public VeltraneDashboardHost {
public:
    explicit MainWindowDashboardHost(MainWindow &window) : m_window(window) {}

    BaseInstance *selectedInstance() const override { return m_window.selectedInstance(); }
    void selectInstance(const QString &id) override { m_window.instanceSelectRequest(id); }
    void runTaskWithDialog(Task *task) override { m_window.executeTaskWithDialog(&m_window, task); }
    void launchInstance(BaseInstance *instance) override { m_window.launchInstance(instance); }
    QWidget *dialogParent() override { return &m_window; }

private:
    MainWindow &m_window;
};
