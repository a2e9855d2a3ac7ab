#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "ui/pages/ToolBarPage.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QPointer>

#include <functional>
#include <optional>

class BaseInstance;
class DataPackFolderModel;
class QAction;
class QDialog;
class QMenu;
class QModelIndex;
class QTreeView;
class Task;
class WideBar;
class WorldList;
class WorldListProxyModel;

// The instance's world saves: join one, import, copy, rename and delete worlds, copy a seed,
// drop a world's icon, manage its data packs and run the user's world tools on it. The list
// itself (loading, watching, the world tasks) is the instance's WorldList.
class WorldListPage : public ToolBarPage {
    Q_OBJECT

public:
    // Starts the instance straight into a world: the program's launch, a recorder in tests.
    using JoinLauncher = std::function<void(BaseInstance *instance, const MinecraftTarget::Ptr &target)>;

    // The boxes, choosers and dialogs of the page: the desktop's unless a test scripts them.
    struct Prompts {
        // Shows the box modally and returns the button pressed.
        std::function<QMessageBox::StandardButton(QWidget *parent, const SettingsPrompts::Box &box)> ask;
        // Shows the box without waiting for it.
        std::function<void(QWidget *parent, const SettingsPrompts::Box &box)> inform;
        // The text entered; none when cancelled.
        std::function<std::optional<QString>(QWidget *parent, const QString &title, const QString &label,
                                             const QString &text)>
            askText;
        // The files chosen; empty when cancelled.
        std::function<QStringList(const QString &context, const QString &caption, const QString &filter,
                                  const QString &start, QWidget *parent, bool single)>
            pickFiles;
        // Shows the task's progress without waiting; the task is started here or by the dialog.
        std::function<void(Task *task, QWidget *parent)> showTask;
        // Opens the folder in the desktop's file manager, making it first when missing.
        std::function<void(const QString &folder)> openFolder;
        // Opens the dialog without waiting for it.
        std::function<void(QDialog *dialog)> openDialog;
        // Opens the global settings dialog at the page of that id.
        std::function<void(QWidget *parent, const QString &pageId)> openGlobalSettings;

        static Prompts desktop();
    };

    // instance and worlds: not owned; worlds may be null (an instance without saves), the page
    // is then empty.
    WorldListPage(BaseInstance *instance, WorldList *worlds, QWidget *parent = nullptr,
                  Prompts prompts = Prompts::desktop());
    ~WorldListPage() override;

    // The launch every worlds page uses to join; installed by the program at start-up. Without
    // one Join does nothing.
    static void setJoinLauncher(JoinLauncher launcher);

    QString id() const override { return QStringLiteral("worlds"); }
    QString displayName() const override { return tr("Worlds"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("worlds")); }
    QString helpPage() const override { return QStringLiteral("Worlds"); }
    void opened() override;
    void closed() override;
    void retranslate() override;

    QMenu *toolsMenu() const { return m_toolsMenu; }
    // The data pack model of the last data packs dialog; null before the first.
    DataPackFolderModel *dataPackModel() const { return m_dataPackModel; }
    QDialog *dataPackDialog() const { return m_dataPackDialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_actionAdd_triggered();
    void on_actionJoin_triggered();
    void on_actionRename_triggered();
    void on_actionCopy_triggered();
    void on_actionRemove_triggered();
    void on_actionCopy_Seed_triggered();
    void on_actionRefresh_triggered();
    void on_actionView_Folder_triggered();
    void on_actionReset_Icon_triggered();
    void on_actionData_Packs_triggered();

private:
    void setupForm();
    void worldChanged(const QModelIndex &current);
    QModelIndex currentWorld() const;
    bool supportsQuickPlay() const;
    bool confirmWorldChange(const QString &title);
    // The row of the world in that folder after a question; -1, and the user is told, when it
    // has gone meanwhile.
    int rowAfterQuestion(const QString &folder, const QString &levelName);
    // A warning box shown without waiting.
    void warn(QWidget *parent, const QString &title, const QString &text);
    void rebuildWorldToolsMenu();
    void runWorldTool(const QString &name, const QString &command);
    void showContextMenu(const QPoint &position);
    // Runs the world tasks one after another with the watching suspended, each under a
    // progress dialog; a failure is shown and the next task still runs.
    void queueTask(shared_qobject_ptr<Task> task);
    void runNextTask();

    QPointer<BaseInstance> m_instance;
    QPointer<WorldList> m_worlds;
    Prompts m_prompts;
    WorldListProxyModel *m_proxy = nullptr;           // child
    QMenu *m_toolsMenu = nullptr;                     // child
    DataPackFolderModel *m_dataPackModel = nullptr;   // owned
    QPointer<QDialog> m_dataPackDialog;               // child
    QList<shared_qobject_ptr<Task>> m_pendingTasks;
    shared_qobject_ptr<Task> m_runningTask;

    QTreeView *m_view = nullptr;
    WideBar *m_toolBar = nullptr;
    QAction *m_actionAdd = nullptr;
    QAction *m_actionJoin = nullptr;
    QAction *m_actionRename = nullptr;
    QAction *m_actionCopy = nullptr;
    QAction *m_actionRemove = nullptr;
    QAction *m_actionCopySeed = nullptr;
    QAction *m_actionRefresh = nullptr;
    QAction *m_actionViewFolder = nullptr;
    QAction *m_actionResetIcon = nullptr;
    QAction *m_actionWorldTools = nullptr;
    QAction *m_actionDataPacks = nullptr;
};
