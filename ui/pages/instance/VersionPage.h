#pragma once

#include "ui/pages/ToolBarPage.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QPointer>

#include <functional>

class BaseInstance;
class Component;
class IconProxy;
class InfoFrame;
class MinecraftInstance;
class ModListView;
class NewComponentDialog;
class PackProfile;
class QAction;
class QLineEdit;
class QModelIndex;
class QSortFilterProxyModel;
class Task;
class VersionSelectDialog;
class WideBar;

// The instance's component list: the game, LWJGL, mappings, mod loaders, jar mods, agents and
// custom components, each with its version and status, and the problems of the current one.
// Every change goes through the instance's pack profile, which saves itself.
class VersionPage : public ToolBarPage {
    Q_OBJECT

public:
    // The dialogs, boxes and choosers of the page: the desktop's unless a test scripts them.
    struct Prompts {
        // Shows the box modally and returns the button pressed.
        std::function<QMessageBox::StandardButton(QWidget *parent, const SettingsPrompts::Box &box)> ask;
        // Shows the box without waiting for it.
        std::function<void(QWidget *parent, const SettingsPrompts::Box &box)> inform;
        // The files chosen; empty when cancelled.
        std::function<QStringList(const QString &context, const QString &caption, const QString &filter,
                                  const QString &start, QWidget *parent, bool single)>
            pickFiles;
        // Runs the dialog; true when a version was chosen and accepted.
        std::function<bool(VersionSelectDialog &dialog)> chooseVersion;
        // Runs the new component dialog; true when accepted.
        std::function<bool(NewComponentDialog &dialog)> newComponent;
        // Runs the loader install dialog over the profile and returns once it closed.
        std::function<void(PackProfile *profile, QWidget *parent)> installLoader;
        // Runs the task in a progress dialog and returns once it closed.
        std::function<void(Task *task, QWidget *parent)> runTask;
        // Opens the JSON file in the user's editor.
        std::function<void(const QString &path)> editJsonFile;
        // Opens the folder in the desktop's file manager, making it first when missing.
        std::function<void(const QString &folder)> openFolder;

        static Prompts desktop();
    };

    // instance: not owned. An instance without a component list shows an empty page.
    explicit VersionPage(BaseInstance *instance, QWidget *parent = nullptr, Prompts prompts = Prompts::desktop());
    ~VersionPage() override;

    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }

    QString id() const override { return QStringLiteral("version"); }
    QString displayName() const override { return tr("Version"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("Instance-Version"); }
    void retranslate() override;

    ModListView *view() const { return m_view; }
    QSortFilterProxyModel *filterModel() const { return m_filterProxy; }
    InfoFrame *infoFrame() const { return m_frame; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    WideBar *toolBar() const { return m_toolBar; }

private slots:
    void on_actionChange_version_triggered();
    void on_actionInstall_Loader_triggered();
    void on_actionAdd_Empty_triggered();
    void on_actionReload_triggered();
    void on_actionRemove_triggered();
    void on_actionMove_up_triggered();
    void on_actionMove_down_triggered();
    void on_actionAdd_to_Minecraft_jar_triggered();
    void on_actionReplace_Minecraft_jar_triggered();
    void on_actionImport_Components_triggered();
    void on_actionAdd_Agents_triggered();
    void on_actionRevert_triggered();
    void on_actionEdit_triggered();
    void on_actionCustomize_triggered();
    void on_actionDownload_All_triggered();
    void on_actionMinecraftFolder_triggered();
    void on_actionLibrariesFolder_triggered();
    void updateVersionControls();
    void versionCurrent(const QModelIndex &current, const QModelIndex &previous);
    void onGameUpdateError(const QString &reason);
    void packageCurrent(const QModelIndex &current, const QModelIndex &previous);
    void showContextMenu(const QPoint &position);
    void onFilterTextChanged(const QString &text);

private:
    void setupForm();
    QAction *newAction(const char *name);
    void refreshActionStates(int row);
    int selectedComponentRow() const;
    void selectComponentRow(int row);
    bool reloadComponentList();
    // The pack profile row of a row of the view; -1 for an invalid index.
    int profileRow(const QModelIndex &viewIndex) const;
    Component *componentAt(int row) const;
    QString displayName(const Component &component) const;
    void toggleComponent(const QModelIndex &viewIndex);
    bool confirm(const QString &title, const QString &text);
    // The row of the component of that uid after a question; -1, and the user is told, when it
    // has left the list meanwhile.
    int rowAfterQuestion(const QString &uid, const QString &name);
    void showError(const QString &text, QMessageBox::Icon icon = QMessageBox::Critical,
                   const QString &title = {});
    void refreshContainer();
    void pickAndImport(const QString &context, const QString &caption, const QString &filter, bool single,
                       const std::function<void(const QStringList &)> &import);

    QPointer<BaseInstance> m_instance;
    QPointer<PackProfile> m_profile; // the instance's; null without a component list
    Prompts m_prompts;
    int m_currentRow = 0;

    ModListView *m_view = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    InfoFrame *m_frame = nullptr;
    WideBar *m_toolBar = nullptr;
    IconProxy *m_iconProxy = nullptr;              // child of the view
    QSortFilterProxyModel *m_filterProxy = nullptr; // child
    QAction *m_actionChange_version = nullptr;
    QAction *m_actionMove_up = nullptr;
    QAction *m_actionMove_down = nullptr;
    QAction *m_actionRemove = nullptr;
    QAction *m_actionCustomize = nullptr;
    QAction *m_actionEdit = nullptr;
    QAction *m_actionRevert = nullptr;
    QAction *m_actionInstall_Loader = nullptr;
    QAction *m_actionAdd_to_Minecraft_jar = nullptr;
    QAction *m_actionReplace_Minecraft_jar = nullptr;
    QAction *m_actionAdd_Agents = nullptr;
    QAction *m_actionAdd_Empty = nullptr;
    QAction *m_actionImport_Components = nullptr;
    QAction *m_actionMinecraftFolder = nullptr;
    QAction *m_actionLibrariesFolder = nullptr;
    QAction *m_actionReload = nullptr;
    QAction *m_actionDownload_All = nullptr;
};
