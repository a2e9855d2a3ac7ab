#pragma once

#include "minecraft/instances/BaseInstance.h"
#include "ui/mainwindow/LaunchMenu.h"
#include "ui/pages/BasePageContainer.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class BasePageProvider;
class IconList;
class InstanceList;
class LaunchTask;
class PageContainer;
class QPushButton;
class QToolButton;

// What the instance window asks of the program around it. Launching goes through the program's
// one launch path, which applies this window's pages and brings a managed instance up to date
// before the game starts.
struct InstanceWindowServices {
    IconList *icons = nullptr; // not owned; null: no window icon
    InstanceList *instances = nullptr; // not owned; where the pack page stages its updates
    LaunchMenu::Launcher launch;
    // True when a kill of the running instance was started.
    std::function<bool(BaseInstance *instance)> kill;
};

// The window of one instance (the console window): the instance's pages, with Help, Launch,
// Restart, Kill and Close under them. It follows the instance's running state: while the game
// runs Launch gives way to Restart and Kill, and the log page comes to the front. Closing applies
// the pages and is refused while one of them refuses, unless the instance is gone. A page wider
// than the window widens it, as far as the screen has room.
class InstanceWindow : public QMainWindow, public BasePageContainer {
    Q_OBJECT

public:
    // pages: the pages to show; null shows the instance's own (InstancePageProvider).
    InstanceWindow(BaseInstance *instance, InstanceWindowServices services,
                   BasePageProvider *pages = nullptr);

    bool selectPage(const QString &pageId) override;
    BasePage *selectedPage() const override;
    BasePage *getPage(const QString &pageId) override;
    void refreshContainer() override;
    bool requestClose() override;

    PageContainer *container() const { return m_container; }
    BaseInstance *instance() const { return m_instance; }

signals:
    void isClosing();

public slots:
    void updateButtons();
    void instanceLaunchTaskChanged(LaunchTask *proc);
    void runningStateChanged(bool running);
    void restartInstance();
    void on_instanceStatusChanged(BaseInstance::Status, BaseInstance::Status newStatus);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createButtons();
    void launch();
    void restoreWindowState();
    void saveWindowState();
    void widenForPage();

    InstanceWindowServices m_services;
    QPointer<LaunchTask> m_launchTask;
    QPointer<BaseInstance> m_instance;
    bool m_doNotSave = false;
    bool m_shouldRestart = false;
    PageContainer *m_container = nullptr;
    QPushButton *m_closeButton = nullptr;
    QToolButton *m_launchButton = nullptr;
    QPushButton *m_restartButton = nullptr;
    QPushButton *m_killButton = nullptr;
};
