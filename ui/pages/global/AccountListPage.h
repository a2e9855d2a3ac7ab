#pragma once

#include "minecraft/auth/MinecraftAccount.h"
#include "ui/pages/ToolBarPage.h"

#include <QString>

#include <functional>
#include <optional>

class AccountList;
class QAction;
class QMenu;
class VersionListView;
class WideBar;

// The "Accounts" page of the settings dialog: the application's accounts with their name, type
// and status, and the actions that add, refresh, remove, order them and choose the default.
// Every action works on the account list at once, which saves itself; the page keeps nothing.
class AccountListPage : public ToolBarPage {
    Q_OBJECT

public:
    // What the page asks the user; the real dialogs unless a test scripts them.
    struct Prompts {
        // The signed-in account, or null when the sign-in was cancelled or failed.
        std::function<MinecraftAccount::Ptr(QWidget *parent)> signInMicrosoft;
        // The offline player name, or none when cancelled.
        std::function<std::optional<QString>(QWidget *parent)> askOfflineName;
        // Whether the user confirmed removing the selected account.
        std::function<bool(QWidget *parent)> confirmRemoval;
        // Runs the skin manager of the account.
        std::function<void(QWidget *parent, const MinecraftAccount::Ptr &account)> manageSkins;
    };

    // The application's account list and capabilities.
    AccountListPage();
    // accounts may be null: the list is then empty and no action changes anything.
    AccountListPage(AccountList *accounts, int capabilities, QWidget *parent = nullptr);

    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }

    QString id() const override { return QStringLiteral("accounts"); }
    QString displayName() const override;
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("getting-started/adding-an-account"); }
    void retranslate() override;

private slots:
    void on_actionAddMicrosoft_triggered();
    void on_actionAddOffline_triggered();
    void on_actionRemove_triggered();
    void on_actionRefresh_triggered();
    void on_actionSetDefault_triggered();
    void on_actionNoDefault_triggered();
    void on_actionManageSkins_triggered();
    void on_actionMoveUp_triggered();
    void on_actionMoveDown_triggered();
    void listChanged();
    void updateButtonStates();
    void ShowContextMenu(const QPoint &position);

private:
    void buildForm();
    QAction *makeBarAction(const char *objectName);
    void connectActions();
    void hideAction(QAction *action);
    // The first selected row; invalid when none is.
    QModelIndex selectedIndex() const;
    MinecraftAccount::Ptr selectedAccount() const;
    // The first account the user adds becomes the default; later ones leave it be.
    void defaultIfOnly(const MinecraftAccount::Ptr &account);
    static Prompts dialogPrompts();

    AccountList *m_accounts; // not owned
    Prompts m_prompts;
    VersionListView *m_listView = nullptr;
    WideBar *m_toolBar = nullptr;
    QAction *m_actionAddMicrosoft = nullptr;
    QAction *m_actionAddOffline = nullptr;
    QAction *m_actionRefresh = nullptr;
    QAction *m_actionRemove = nullptr;
    QAction *m_actionSetDefault = nullptr;
    QAction *m_actionNoDefault = nullptr;
    QAction *m_actionMoveUp = nullptr;
    QAction *m_actionMoveDown = nullptr;
    QAction *m_actionManageSkins = nullptr;
};
