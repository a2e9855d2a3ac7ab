/*
 * Shows the accounts in a list with a bar of actions beside it. The constructor builds the form,
 * attaches the account list if there is one, and hides one of the two add buttons. A handler asks
 * through m_prompts where it needs an answer and then changes the account list. It does not touch
 * the buttons itself: the list's signals and the view's selection lead to updateButtonStates(),
 * which works out afresh which actions apply.
 */
#include "ui/pages/global/AccountListPage.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountList.h"
#include "ui/dialogs/accounts/ChooseOfflineNameDialog.h"
#include "ui/dialogs/accounts/MSALoginDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/skins/SkinManageDialog.h"
#include "ui/widgets/BarScrollArea.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>

#include <memory>

namespace {

// Null when there is no AppServices instance; the page is then built without accounts.
AccountList *accountListPageAccounts()
{
    AppServices *services = AppServices::instance();
    return services ? services->accounts() : nullptr;
}

// Without services the result is 0, which has no capability bit set, so the page offers offline
// accounts.
int accountListPageCapabilities()
{
    AppServices *services = AppServices::instance();
    return services ? services->capabilities() : 0;
}

} // namespace

// Takes the list and the capabilities from the running application; the other constructor has them
// passed in.
AccountListPage::AccountListPage() : AccountListPage(accountListPageAccounts(), accountListPageCapabilities()) {}

AccountListPage::AccountListPage(AccountList *accounts, int capabilities, QWidget *parent)
    : ToolBarPage(parent), m_accounts(accounts), m_prompts(dialogPrompts())
{
    // Comes first, because it creates the view, the bar and the actions used by all that follows.
    buildForm();
    const bool microsoft = capabilities & AppServices::SupportsMSA;
    // The welcome names the add button the page shows.
    m_listView->setEmptyText(
        tr("Welcome to Veltrane Client!") + QLatin1Char('\n') +
        (microsoft ? tr("Select \"Add Microsoft Account\" to link Minecraft. You can save and switch between "
                        "multiple Microsoft accounts.")
                   : tr("Select \"Add Offline\" to add a player name to play with.")));
    m_listView->setEmptyMode(VersionListView::EmptyMode::EmptyText);

    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without an account list (no application around it) the page stays empty: the header has
    // no sections and the view no selection model to follow.
    if (m_accounts) {
        // The model is set before the rest of this block: it gives the header its sections, and
        // setModel() also gives the view a new selection model. A model set later would leave the
        // connection below on the old one.
        m_listView->setModel(m_accounts);
        m_listView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        m_listView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        m_listView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &AccountListPage::updateButtonStates);
    }
    connect(m_listView, &QWidget::customContextMenuRequested, this, &AccountListPage::ShowContextMenu);
    // Activating a row makes its account the default, as Set Default does for the selected one.
    connect(m_listView, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (m_accounts && index.isValid())
            m_accounts->changeDefaultAccount(m_accounts->at(index.row()));
    });
    if (m_accounts) {
        // The button states depend on the number of accounts, on their activity and on the
        // default, so all three signals lead to the same update.
        connect(m_accounts, &AccountList::listChanged, this, &AccountListPage::listChanged);
        connect(m_accounts, &AccountList::listActivityChanged, this, &AccountListPage::listChanged);
        connect(m_accounts, &AccountList::defaultAccountChanged, this, &AccountListPage::listChanged);
    }

    // Must follow buildForm(), whose retranslate() gives this button a shorter text and would
    // overwrite this one.
    m_actionAddMicrosoft->setText(tr("+ Add Microsoft Account"));
    // No signal has arrived yet, so the first states are set by hand.
    updateButtonStates();

    // The capabilities are read as the page is made. Without a client id no Microsoft account
    // can be signed in, and the page would offer no way at all to add an account: a new user
    // then adds an offline player instead.
    if (microsoft) {
        hideAction(m_actionAddOffline);
    } else {
        hideAction(m_actionAddMicrosoft);
        m_actionAddMicrosoft->setToolTip(tr("No Microsoft Authentication client ID was set."));
    }
}

// The dialogs behind the handlers, as functions. They capture nothing and get their parent widget
// with each call, so the stored functions hold no pointer to the page.
AccountListPage::Prompts AccountListPage::dialogPrompts()
{
    Prompts prompts;
    prompts.signInMicrosoft = [](QWidget *parent) { return MSALoginDialog::newAccount(parent); };
    prompts.askOfflineName = [](QWidget *parent) -> std::optional<QString> {
        ChooseOfflineNameDialog dialog(tr("Please enter your desired username to add your offline account."), parent);
        // An empty optional means the dialog was cancelled, which the handler can tell apart from
        // an accepted name, whatever its text.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.username();
    };
    prompts.confirmRemoval = [](QWidget *parent) {
        // The box has a parent, so without the unique_ptr each question would leave one more box
        // alive until that parent goes.
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            parent, tr("Remove account?"), tr("Do you really want to delete this account?"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        // Any answer but Yes keeps the account.
        return box->exec() == QMessageBox::Yes;
    };
    prompts.manageSkins = [](QWidget *parent, const MinecraftAccount::Ptr &account) {
        SkinManageDialog dialog(parent, account);
        dialog.exec();
    };
    return prompts;
}

// The order matters: the bar must exist before makeBarAction() appends to it, and all actions
// before retranslate() and connectActions(), which use them without a null test.
void AccountListPage::buildForm()
{
    setObjectName(QStringLiteral("AccountListPage"));
    resize(800, 600);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QHBoxLayout(central);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_listView = new VersionListView(central);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setAlternatingRowColors(true);
    m_listView->setRootIsDecorated(false);
    m_listView->setItemsExpandable(false);
    m_listView->setAllColumnsShowFocus(true);
    // The constructor lets column 0 take the spare width, so the last column must not stretch as
    // well.
    m_listView->header()->setStretchLastSection(false);
    layout->addWidget(m_listView);
    setCentralWidget(central);

    m_toolBar = new WideBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    // Beside the list, scrolling when the page is shorter than the bar's buttons.
    layout->addWidget(new BarScrollArea(m_toolBar, central));
    // Each call appends to the bar, so the order of these lines is the order of the buttons.
    m_actionAddMicrosoft = makeBarAction("actionAddMicrosoft");
    m_actionAddOffline = makeBarAction("actionAddOffline");
    m_actionRefresh = makeBarAction("actionRefresh");
    m_actionRemove = makeBarAction("actionRemove");
    m_actionSetDefault = makeBarAction("actionSetDefault");
    m_actionNoDefault = makeBarAction("actionNoDefault");
    // The tick shows a state, that no account is the default; updateButtonStates() keeps it in
    // step.
    m_actionNoDefault->setCheckable(true);
    m_actionMoveUp = makeBarAction("actionMoveUp");
    m_actionMoveDown = makeBarAction("actionMoveDown");
    m_toolBar->appendSeparator();
    m_actionManageSkins = makeBarAction("actionManageSkins");
    retranslate();
    connectActions();
}

// The page owns the action and the bar only gets it appended, so m_toolBar has to be set by now.
QAction *AccountListPage::makeBarAction(const char *objectName)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(objectName));
    m_toolBar->appendAction(action);
    return action;
}

void AccountListPage::hideAction(QAction *action)
{
    action->setVisible(false);
    // The tool bar lays its buttons out by its own action of each: that one is hidden as well.
    const auto entry = m_toolBar->findEntry(action);
    // An action without an entry in the bar has only itself to hide.
    if (entry != m_toolBar->entries().cend())
        entry->barAction->setVisible(false);
}

void AccountListPage::connectActions()
{
    connect(m_actionAddMicrosoft, &QAction::triggered, this, &AccountListPage::on_actionAddMicrosoft_triggered);
    connect(m_actionAddOffline, &QAction::triggered, this, &AccountListPage::on_actionAddOffline_triggered);
    connect(m_actionRefresh, &QAction::triggered, this, &AccountListPage::on_actionRefresh_triggered);
    connect(m_actionRemove, &QAction::triggered, this, &AccountListPage::on_actionRemove_triggered);
    connect(m_actionSetDefault, &QAction::triggered, this, &AccountListPage::on_actionSetDefault_triggered);
    // setChecked() does not emit triggered, so updateButtonStates() can change this tick without
    // clearing the default through the handler.
    connect(m_actionNoDefault, &QAction::triggered, this, &AccountListPage::on_actionNoDefault_triggered);
    connect(m_actionMoveUp, &QAction::triggered, this, &AccountListPage::on_actionMoveUp_triggered);
    connect(m_actionMoveDown, &QAction::triggered, this, &AccountListPage::on_actionMoveDown_triggered);
    connect(m_actionManageSkins, &QAction::triggered, this, &AccountListPage::on_actionManageSkins_triggered);
}

// Runs from buildForm() and again on a language change through ToolBarPage::changeEvent(), so it
// sets texts only and leaves enabled and checked states alone.
void AccountListPage::retranslate()
{
    m_actionAddMicrosoft->setText(tr("&Add Microsoft"));
    m_actionAddOffline->setText(tr("Add &Offline"));
    m_actionRefresh->setText(tr("&Refresh"));
    m_actionRefresh->setToolTip(tr("Refresh the account tokens"));
    m_actionRemove->setText(tr("Remo&ve"));
    m_actionSetDefault->setText(tr("&Set Default"));
    m_actionNoDefault->setText(tr("&No Default"));
    m_actionMoveUp->setText(tr("Move &Up"));
    m_actionMoveDown->setText(tr("Move &Down"));
    m_actionManageSkins->setText(tr("&Manage Skins"));
    m_actionManageSkins->setToolTip(tr("Manage Skins"));
}

QString AccountListPage::displayName() const
{
    return tr("Accounts");
}

QIcon AccountListPage::icon() const
{
    const QIcon icon = QIcon::fromTheme(QStringLiteral("accounts"));
    // A theme without the first icon falls back to the second, which may be null too.
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : icon;
}

void AccountListPage::ShowContextMenu(const QPoint &position)
{
    QMenu *menu = m_toolBar->createContextMenu(this, tr("Context menu"));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position arrives in the viewport's coordinates, not in those of the page or of the whole
    // view.
    menu->popup(m_listView->viewport()->mapToGlobal(position));
}

QModelIndex AccountListPage::selectedIndex() const
{
    const QItemSelectionModel *selection = m_listView->selectionModel();
    // Without an account list the view has no selection model, and the invalid index tells callers
    // that nothing is selected.
    if (!selection)
        return {};
    const QModelIndexList selected = selection->selectedIndexes();
    // A selected row can yield one index per column. The first will do, since single selection
    // allows only one row at a time.
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

// Null when nothing is selected; the handlers test for that instead of checking the selection
// themselves.
MinecraftAccount::Ptr AccountListPage::selectedAccount() const
{
    const QModelIndex index = selectedIndex();
    return index.isValid() ? index.data(AccountList::AccountObjectRole).value<MinecraftAccount::Ptr>()
                           : MinecraftAccount::Ptr();
}

void AccountListPage::listChanged()
{
    updateButtonStates();
}

void AccountListPage::updateButtonStates()
{
    const MinecraftAccount::Ptr account = selectedAccount();
    // An active account can be neither removed, made default, refreshed nor given skins until its
    // activity ends; listActivityChanged then brings the update.
    const bool ready = account && !account->isActive();
    const bool online = account && account->accountType() != AccountType::Offline;
    // The row is -1 without an account. That would still pass row < count - 1 in a filled list, so
    // Move Down tests the account as well.
    const int row = account ? selectedIndex().row() : -1;
    const bool hasDefault = m_accounts && m_accounts->defaultAccount();
    m_actionRemove->setEnabled(ready);
    m_actionSetDefault->setEnabled(ready);
    m_actionRefresh->setEnabled(ready && online);
    m_actionManageSkins->setEnabled(ready && online);
    m_actionNoDefault->setEnabled(hasDefault);
    // Also corrects the tick a click has just toggled, by going back to what the account list
    // says.
    m_actionNoDefault->setChecked(!hasDefault);
    // With three accounts, row 0 can only move down (0 < 2), row 1 both ways, and row 2 only up.
    m_actionMoveUp->setEnabled(account && row > 0);
    m_actionMoveDown->setEnabled(account && m_accounts && row < m_accounts->count() - 1);
}

// Call it after the insertion and with m_accounts set: a count of 1 then means the new account is
// the only one. A second account makes the count 2 and leaves the default as it was.
void AccountListPage::defaultIfOnly(const MinecraftAccount::Ptr &account)
{
    if (m_accounts->count() == 1)
        m_accounts->changeDefaultAccount(account);
}

void AccountListPage::on_actionAddMicrosoft_triggered()
{
    if (!m_accounts)
        return;
    const MinecraftAccount::Ptr account = m_prompts.signInMicrosoft(this);
    // No account came out of the sign-in, so the list stays as it is.
    if (!account)
        return;
    m_accounts->insertAccount(account);
    defaultIfOnly(account);
}

void AccountListPage::on_actionAddOffline_triggered()
{
    if (!m_accounts)
        return;
    const std::optional<QString> name = m_prompts.askOfflineName(this);
    if (!name)
        return;
    // The list creates the account from the name and returns it, so it can become the default if
    // it is alone.
    defaultIfOnly(m_accounts->insertOfflineAccount(*name));
}

void AccountListPage::on_actionRemove_triggered()
{
    if (!m_accounts || !m_prompts.confirmRemoval(this))
        return;
    // Read after the question, not before: the dialog runs its own event loop, in which the list
    // can change and an older index go stale.
    const QModelIndex index = selectedIndex();
    if (index.isValid())
        m_accounts->dropAccount(index);
}

void AccountListPage::on_actionRefresh_triggered()
{
    // A selected account implies an account list, because the view has no selection without one;
    // m_accounts needs no test of its own here.
    if (const MinecraftAccount::Ptr account = selectedAccount())
        m_accounts->requestRefresh(account->internalId());
}

void AccountListPage::on_actionSetDefault_triggered()
{
    if (const MinecraftAccount::Ptr account = selectedAccount())
        m_accounts->changeDefaultAccount(account);
}

void AccountListPage::on_actionNoDefault_triggered()
{
    // An empty pointer stands for no default account.
    if (m_accounts)
        m_accounts->changeDefaultAccount({});
}

void AccountListPage::on_actionManageSkins_triggered()
{
    // Works on the account selected at the click; the shared pointer keeps it alive while the
    // dialog is open.
    if (const MinecraftAccount::Ptr account = selectedAccount())
        m_prompts.manageSkins(this, account);
}

void AccountListPage::on_actionMoveUp_triggered()
{
    const QModelIndex index = selectedIndex();
    // A step of -1 is towards the top. The action is disabled on the first row, so the step stays
    // inside the list.
    if (index.isValid())
        m_accounts->shiftAccount(index, -1);
}

void AccountListPage::on_actionMoveDown_triggered()
{
    const QModelIndex index = selectedIndex();
    // The mirror of Move Up: one step down, with the action disabled on the last row.
    if (index.isValid())
        m_accounts->shiftAccount(index, 1);
}
