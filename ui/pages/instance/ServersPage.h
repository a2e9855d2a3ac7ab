#pragma once

#include "minecraft/launch/MinecraftTarget.h"
#include "ui/pages/ToolBarPage.h"

#include <QPointer>

#include <functional>

class BaseInstance;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeView;
class ServersModel;
class WideBar;

// The instance's multiplayer servers ("servers.dat" in its game folder) with their players
// online: the user adds, removes, reorders and edits them and joins one. While the instance
// runs the list is read-only and follows the game's changes.
class ServersPage : public ToolBarPage {
    Q_OBJECT

public:
    // Starts the instance joined to the server: the program's launch, a recorder in tests.
    using JoinLauncher = std::function<void(BaseInstance *instance, const MinecraftTarget::Ptr &target)>;

    explicit ServersPage(BaseInstance *instance, QWidget *parent = nullptr);
    ~ServersPage() override;

    // The launch every page uses to join; installed by the program at start-up. Without one
    // Join does nothing.
    static void setJoinLauncher(JoinLauncher launcher);

    QString id() const override { return QStringLiteral("servers"); }
    QString displayName() const override { return tr("Servers"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("server")); }
    QString helpPage() const override { return QStringLiteral("Servers-management"); }
    void opened() override;
    void closed() override;
    void retranslate() override;

    ServersModel *model() const { return m_model; }

protected:
    // The removal question; a test answers it by overriding.
    virtual bool confirmRemoval(const QString &serverName);

private slots:
    void on_actionAdd_triggered();
    void on_actionRemove_triggered();
    void on_actionMove_Up_triggered();
    void on_actionMove_Down_triggered();
    void on_actionJoin_triggered();
    void on_actionRefresh_triggered();

private:
    void setupForm();
    void updateState();
    void currentChanged(const QModelIndex &current);
    void rowsRemoved(const QModelIndex &parent, int first, int last);
    void runningStateChanged(bool running);
    void showContextMenu(const QPoint &position);
    void selectRow(int row);

    QPointer<BaseInstance> m_instance;
    ServersModel *m_model = nullptr; // child
    int m_currentServer = -1;
    bool m_instanceRunning = false;

    QTreeView *m_view = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLabel *m_resourcesLabel = nullptr;
    QLineEdit *m_nameLine = nullptr;
    QLineEdit *m_addressLine = nullptr;
    QComboBox *m_resourceComboBox = nullptr;
    WideBar *m_toolBar = nullptr;
    QAction *m_actionAdd = nullptr;
    QAction *m_actionRemove = nullptr;
    QAction *m_actionMoveUp = nullptr;
    QAction *m_actionMoveDown = nullptr;
    QAction *m_actionJoin = nullptr;
    QAction *m_actionRefresh = nullptr;
};
