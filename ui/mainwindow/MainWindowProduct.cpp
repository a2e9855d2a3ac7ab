// The dashboard's product commands: the main window hands them to its dashboard presenter, to
// which it is the host.

#include "ui/mainwindow/MainWindow.h"

#include "ui/mainwindow/MainWindowHost.h"
#include "ui/dashboard/VeltraneDashboard.h"
#include "ui/mainwindow/MainWindowDashboardHost.h"

void MainWindow::setupDashboard()
{
    // Created before the services are filled, because they take a raw pointer to it. The window
    // keeps the ownership.
    m_dashboardHost = std::make_unique<MainWindowDashboardHost>(*this);
    VeltraneDashboardServices services;
    services.host = m_dashboardHost.get();
    // The shell pointer is taken as it is now, so the shell has to be created before this method
    // is called.
    services.shell = shell;
    services.dialogs = m_services.dialogs;
    services.instances = m_services.instances;
    services.icons = m_services.icons;
    services.settings = m_services.settings;
    // The window is the parent and deletes the dashboard with its other children.
    m_dashboard = new VeltraneDashboard(services, this);
}

void MainWindow::playSelectedInstance()
{
    // No null test here or in the other commands: setupDashboard must have run before a command
    // arrives.
    m_dashboard->playSelectedInstance();
}

bool MainWindow::createFirstManagedProfile()
{
    return m_dashboard->createFirstManagedProfile();
}

void MainWindow::repairVeltraneClient()
{
    m_dashboard->repairVeltraneClient();
}

void MainWindow::showInstancePageInShell(int page, const QString &title, const QString &description,
                                         const QString &pageId)
{
    m_dashboard->showInstancePageInShell(page, title, description, pageId);
}

void MainWindow::showAccountsPageInShell()
{
    m_dashboard->showAccountsPageInShell();
}

void MainWindow::showSettingsPageInShell()
{
    m_dashboard->showSettingsPageInShell();
}

void MainWindow::onModulePreferenceChanged(const QString &moduleId, bool enabled)
{
    m_dashboard->onModulePreferenceChanged(moduleId, enabled);
}

void MainWindow::refreshDashboard()
{
    // Unlike the commands, the three refresh methods tolerate a missing dashboard, so a refresh
    // that comes before setupDashboard does nothing.
    if (m_dashboard)
        m_dashboard->refreshDashboard();
}

void MainWindow::refreshSelectors()
{
    if (m_dashboard)
        m_dashboard->refreshSelectors();
}

void MainWindow::refreshLogPreview()
{
    if (m_dashboard)
        m_dashboard->refreshLogPreview();
}
