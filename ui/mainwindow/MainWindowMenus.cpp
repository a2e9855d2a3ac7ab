// The main window's menus that are built from current data: the grid's context menu, the theme
// menu, the accounts menu and the launch menu.

#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/mainwindow/MenuEntries.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/VisualGroup.h"
#include "ui/themes/ThemeRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollBar>

namespace {

// The menu of the action, emptied for rebuilding, or a new one of the window's when it has none.
QMenu *mainWindowRebuiltMenu(QAction *action, QWidget *window)
{
    if (QMenu *menu = action->menu()) {
        MenuEntries::clear(menu);
        return menu;
    }
    auto *menu = new QMenu(window);
    action->setMenu(menu);
    return menu;
}

QAction *mainWindowMenuHeader(QMenu *menu, const QString &text)
{
    auto *header = new QAction(MenuEntries::plainText(text), menu);
    header->setEnabled(false);
    return header;
}

} // namespace

// Grid context menu

void MainWindow::showInstanceContextMenu(const QPoint &pos)
{
    // Shown without a loop of its own; it goes when it closes, and with the window.
    QMenu *menu = createInstanceContextMenu(pos);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view->mapToGlobal(pos));
}

QMenu *MainWindow::createInstanceContextMenu(const QPoint &pos)
{
    auto *menu = new QMenu(this);
    auto *separator = new QAction(menu);
    separator->setSeparator(true);

    if (view->indexAt(pos).isValid()) {
        QList<QAction *> actions = ui->fileMenu->actions();
        // Without "Add instance" in front and the separator, settings and close at the end.
        actions = actions.mid(1, actions.size() - 4);
        const QString name = m_selectedInstance ? m_selectedInstance->instanceName() : QString();
        actions = QList<QAction *>{mainWindowMenuHeader(menu, name), separator, ui->actionRenameInstance,
                                   ui->actionChangeInstIcon} +
                  actions;
        menu->addActions(actions);
        return menu;
    }

    const QPoint content = pos + QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    GroupHits hit;
    const VisualGroup *found = view->groupAt(content, hit);
    // The ungrouped section has no name to delete or rename.
    QString group;
    if (found && hit.testAnyFlags(GroupHit::Header | GroupHit::Body))
        group = found->text;

    menu->addAction(mainWindowMenuHeader(menu, group.isEmpty() ? BuildInfo::current().displayName : group));
    menu->addAction(separator);
    QAction *create = menu->addAction(tr("&Create instance"));
    create->setToolTip(ui->actionAddInstance->toolTip());
    if (!group.isEmpty())
        create->setData(QVariantMap{{QStringLiteral("group"), group}});
    connect(create, &QAction::triggered, this, &MainWindow::on_actionAddInstance_triggered);
    if (!group.isEmpty()) {
        connect(menu->addAction(tr("&Delete group")), &QAction::triggered, this, [this, group] { deleteGroup(group); });
        connect(menu->addAction(tr("&Rename group")), &QAction::triggered, this, [this, group] { renameGroup(group); });
    }
    return menu;
}

// Theme menu

void MainWindow::updateThemeMenu()
{
    QMenu *menu = mainWindowRebuiltMenu(ui->actionChangeTheme, this);
    ThemeRegistry *themes = m_services.themes;
    if (!themes)
        return;
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const QString current = m_services.settings->value(QStringLiteral("ApplicationTheme")).toString();
    SettingsObject *settings = m_services.settings;
    for (ITheme *theme : themes->widgetThemes()) {
        QAction *action = menu->addAction(MenuEntries::plainText(theme->name()));
        action->setCheckable(true);
        action->setChecked(theme->id() == current);
        group->addAction(action);
        // The registry outlives the window and its menus.
        connect(action, &QAction::triggered, action, [themes, settings, id = theme->id()] {
            themes->applyWidgetTheme(id, false);
            settings->setValue(QStringLiteral("ApplicationTheme"), id);
        });
    }
}

// Accounts menu

void MainWindow::repopulateAccountsMenu()
{
    QMenu *menu = ui->accountsMenu;
    // The button's menu first: an entry still shown there would not go with the accounts menu.
    QMenu *buttonMenu = mainWindowRebuiltMenu(ui->actionAccountsButton, this);
    MenuEntries::clear(menu);

    QAction *add = menu->addAction(QIcon::fromTheme(QStringLiteral("accounts")), tr("+ Add Microsoft Account"));
    const bool microsoft = m_services.host->microsoftLoginAvailable();
    add->setEnabled(microsoft);
    connect(add, &QAction::triggered, this, [this] { addMicrosoftAccount(this); });
    if (!microsoft) {
        // Nobody can sign in with Microsoft without a client id: the greyed entry says why, and a
        // new user adds an offline player instead, as on the accounts page.
        add->setToolTip(tr("No Microsoft Authentication client ID was set."));
        add->setStatusTip(add->toolTip());
        menu->setToolTipsVisible(true);
        buttonMenu->setToolTipsVisible(true);
        QAction *offline = menu->addAction(QIcon::fromTheme(QStringLiteral("accounts")), tr("+ Add Offline Account"));
        connect(offline, &QAction::triggered, this, [this] { addOfflineAccount(this); });
    }
    menu->addSeparator();

    AccountList *accounts = m_services.accounts;
    const MinecraftAccount::Ptr defaultAccount = accounts ? accounts->defaultAccount() : nullptr;
    ui->actionManageSkins->setEnabled(defaultAccount && defaultAccount->accountType() == AccountType::MSA &&
                                      !defaultAccount->isActive());
    const auto label = [](const MinecraftAccount &account) {
        const QString text = account.labelWithStatus();
        return account.isInUse() ? QObject::tr("%1 (in use)").arg(text) : text;
    };
    if (defaultAccount)
        ui->actionAccountsButton->setText(label(*defaultAccount));

    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const int count = accounts ? accounts->count() : 0;
    for (int row = 0; row < count; ++row) {
        const MinecraftAccount::Ptr account = accounts->at(row);
        auto *action = new QAction(MenuEntries::plainText(label(*account)), menu);
        action->setData(row);
        action->setCheckable(true);
        action->setChecked(account == defaultAccount);
        group->addAction(action);
        const QPixmap head = account->renderHeadIcon(64, 64);
        action->setIcon(head.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(head));
        if (row < 9)
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(row + 1)));
        menu->addAction(action);
        connect(action, &QAction::triggered, this, &MainWindow::changeActiveAccount);
    }
    if (count == 0) {
        ui->actionNoAccountsAdded->setEnabled(false);
        menu->addAction(ui->actionNoAccountsAdded);
    }

    menu->addSeparator();
    ui->actionNoDefaultAccount->setData(-1);
    ui->actionNoDefaultAccount->setCheckable(true);
    ui->actionNoDefaultAccount->setChecked(!defaultAccount);
    group->addAction(ui->actionNoDefaultAccount);
    menu->addAction(ui->actionNoDefaultAccount);
    // Connected once: the action outlives every rebuild.
    connect(ui->actionNoDefaultAccount, &QAction::triggered, this, &MainWindow::changeActiveAccount,
            Qt::UniqueConnection);

    menu->addSeparator();
    menu->addActions({ui->actionManageSkins, ui->actionManageAccounts});
    buttonMenu->addActions(menu->actions());
}

// Launch menu

void MainWindow::updateLaunchButton()
{
    QMenu *menu = mainWindowRebuiltMenu(ui->actionLaunchInstance, this);
    if (!m_selectedInstance)
        return;
    LaunchMenu::fill(menu, m_selectedInstance, [this](BaseInstance *instance, LaunchMode mode,
                                                        const MinecraftAccount::Ptr &account) {
        if (m_services.launch)
            m_services.launch(instance, mode, account);
    });
}
