/*
 * Shows a server list in a tree with a small editor for the current row below it, and passes
 * toolbar actions, typing and instance state on to the model. The shared state is m_currentServer,
 * a model row or -1, which must follow selection changes, removals, moves and resets. updateState
 * turns that row, the model's editability and the running flag into field contents and enabled
 * controls. The constructor builds the form, then the model, then the connections, since each step
 * uses the one before it.
 */
#include "ui/pages/instance/ServersPage.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/servers/ServersModel.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// Holds one launcher shared by the pages. Being a function-local static, it is built on first use,
// so it can be set during start-up without depending on static initialisation order. It starts
// empty, which on_actionJoin_triggered checks before calling it.
ServersPage::JoinLauncher &serversJoinLauncher()
{
    static ServersPage::JoinLauncher launcher;
    return launcher;
}

} // namespace

ServersPage::ServersPage(BaseInstance *instance, QWidget *parent)
    : ToolBarPage(parent), m_instance(instance)
{
    setupForm();
    m_model = new ServersModel(instance->gameFolder(), this);
    m_view->setModel(m_model);
    // The name column takes the spare width. Left on, this setting would stretch the last column
    // as well.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(ServersModel::NameColumn, QHeaderView::Stretch);
    m_view->header()->setSectionResizeMode(ServersModel::AddressColumn, QHeaderView::ResizeToContents);
    m_view->header()->setSectionResizeMode(ServersModel::OnlineColumn, QHeaderView::ResizeToContents);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentChanged(current); });
    // Activation (a double click or Enter, depending on the platform) bypasses the toolbar button,
    // so the button's enabled state is checked here to keep the same conditions for both ways in.
    connect(m_view, &QTreeView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_actionJoin->isEnabled())
            on_actionJoin_triggered();
    });
    connect(m_view, &QTreeView::customContextMenuRequested, this, &ServersPage::showContextMenu);
    connect(instance, &BaseInstance::runningStatusChanged, this, &ServersPage::runningStateChanged);
    // textEdited fires for the user's typing but not for setText, so updateState can fill the two
    // line edits without writing back to the model.
    connect(m_nameLine, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model->setName(m_currentServer, text); });
    connect(m_addressLine, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model->setAddress(m_currentServer, text); });
    // Unlike textEdited, this signal also fires when updateState sets the index, and then hands
    // back the value just read from the entry. The index is cast straight to TexturePolicy, so the
    // item order must match that enum; -1, no item, is skipped.
    connect(m_resourceComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_model->setAcceptsTextures(m_currentServer, TexturePolicy(index));
    });
    connect(m_model, &ServersModel::rowsRemoved, this, &ServersPage::rowsRemoved);
    // A reload drops the selection without a word from the selection model.
    connect(m_model, &ServersModel::modelReset, this, [this] {
        // The remembered row belonged to the old list. With -1, updateState empties the fields and
        // disables the row actions.
        m_currentServer = -1;
        updateState();
    });
    connect(m_model, &ServersModel::loadErrorChanged, this, &ServersPage::updateState);

    // The signal reports changes, so an instance that already runs when the page is made has to be
    // picked up here. Setting the flag together with the lock lets the later stop reach unlock in
    // runningStateChanged.
    if (instance->isRunning()) {
        m_instanceRunning = true;
        m_model->lock();
    }
    updateState();
}

ServersPage::~ServersPage()
{
    // The model is a child object, deleted by the base class destructor after this body, so it is
    // still alive to write pending edits.
    if (m_model->isDirty())
        m_model->save_internal();
}

void ServersPage::setJoinLauncher(JoinLauncher launcher)
{
    // Replaces the launcher for pages already open too, because it is looked up at each join.
    serversJoinLauncher() = std::move(launcher);
}

void ServersPage::setupForm()
{
    setObjectName(QStringLiteral("ServersPage"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);

    m_errorLabel = new QLabel(central);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setVisible(false);
    column->addWidget(m_errorLabel);

    m_view = new QTreeView(central);
    m_view->setObjectName(QStringLiteral("serversView"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setAcceptDrops(true);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setIconSize(QSize(64, 64));
    m_view->setRootIsDecorated(false);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_view);

    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(6, 0, 6, 0);
    m_nameLabel = new QLabel(central);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLine = new QLineEdit(central);
    m_nameLine->setObjectName(QStringLiteral("nameLine"));
    m_addressLabel = new QLabel(central);
    m_addressLabel->setObjectName(QStringLiteral("addressLabel"));
    m_addressLine = new QLineEdit(central);
    m_addressLine->setObjectName(QStringLiteral("addressLine"));
    m_resourcesLabel = new QLabel(central);
    m_resourcesLabel->setObjectName(QStringLiteral("resourcesLabel"));
    m_resourceComboBox = new QComboBox(central);
    m_resourceComboBox->setObjectName(QStringLiteral("resourceComboBox"));
    // Three blank items, whose texts retranslate sets by index, so the counts must agree. Adding
    // the first item changes the current index, which is harmless here because the handler that
    // needs m_model is connected later.
    m_resourceComboBox->addItems({QString(), QString(), QString()});
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_nameLine, 0, 1);
    grid->addWidget(m_addressLabel, 1, 0);
    grid->addWidget(m_addressLine, 1, 1);
    grid->addWidget(m_resourcesLabel, 2, 0);
    grid->addWidget(m_resourceComboBox, 2, 1);
    m_nameLabel->setBuddy(m_nameLine);
    m_addressLabel->setBuddy(m_addressLine);
    m_resourcesLabel->setBuddy(m_resourceComboBox);
    column->addLayout(grid);
    setCentralWidget(central);

    m_toolBar = new WideBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setFloatable(false);
    addToolBar(Qt::RightToolBarArea, m_toolBar);
    // The object names are more than labels: connectSlotsByName finds on_actionMove_Up_triggered
    // through the name "actionMove_Up". Changing one without the other leaves the button without
    // effect.
    const auto action = [this](const char *name) {
        auto *made = new QAction(this);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    m_actionAdd = action("actionAdd");
    m_actionRemove = action("actionRemove");
    m_actionMoveUp = action("actionMove_Up");
    m_actionMoveDown = action("actionMove_Down");
    m_actionJoin = action("actionJoin");
    m_actionRefresh = action("actionRefresh");
    for (QAction *entry : {m_actionAdd, m_actionRemove, m_actionMoveUp, m_actionMoveDown, m_actionJoin})
        m_toolBar->appendAction(entry);
    m_toolBar->appendSeparator();
    m_toolBar->appendAction(m_actionRefresh);

    setTabOrder(m_view, m_nameLine);
    setTabOrder(m_nameLine, m_addressLine);
    setTabOrder(m_addressLine, m_resourceComboBox);
    retranslate();
    // Has to come after the actions are created and named, as it looks through the children that
    // exist at this moment.
    QMetaObject::connectSlotsByName(this);
}

void ServersPage::retranslate()
{
    m_nameLabel->setText(tr("&Name"));
    m_addressLabel->setText(tr("Address"));
    m_resourcesLabel->setText(tr("Reso&urces"));
    // Positions 0 to 2 are the TexturePolicy values used by updateState and the combo box handler.
    // Picking the third item stores TexturePolicy(2), so a reordering here would change what a
    // choice means.
    m_resourceComboBox->setItemText(0, tr("Ask to download"));
    m_resourceComboBox->setItemText(1, tr("Always download"));
    m_resourceComboBox->setItemText(2, tr("Never download"));
    m_toolBar->setWindowTitle(tr("Actions"));
    m_actionAdd->setText(tr("Add"));
    m_actionRemove->setText(tr("Remove"));
    m_actionMoveUp->setText(tr("Move Up"));
    m_actionMoveDown->setText(tr("Move Down"));
    m_actionJoin->setText(tr("Join"));
    m_actionRefresh->setText(tr("Refresh"));
}

void ServersPage::opened()
{
    // Paired with unobserve in closed. The status query is made again at each opening.
    m_model->observe();
    m_model->queryServersStatus();
}

void ServersPage::closed()
{
    m_model->unobserve();
}

// Rebuilds the form from the model and flags, so it can be called after any change. A null entry
// means no current server: the fields are emptied and the row actions disabled. With row 2 current
// while the instance runs, its name and address are still shown, but greyed out, and Join is off
// as well.
void ServersPage::updateState()
{
    const ServerEntry *entry = m_model->serverAt(m_currentServer);
    const bool editable = entry && !m_instanceRunning && m_model->isEditable();
    for (QWidget *field : {static_cast<QWidget *>(m_addressLine), static_cast<QWidget *>(m_nameLine),
                           static_cast<QWidget *>(m_resourceComboBox)})
        field->setEnabled(editable);
    for (QAction *entryAction : {m_actionMoveDown, m_actionMoveUp, m_actionRemove, m_actionJoin})
        entryAction->setEnabled(editable);
    m_addressLine->setText(entry ? entry->address : QString());
    m_nameLine->setText(entry ? entry->name : QString());
    m_resourceComboBox->setCurrentIndex(entry ? int(entry->acceptsTextures) : 0);
    // Adding needs no current row, so unlike the controls above it does not depend on entry.
    m_actionAdd->setEnabled(!m_instanceRunning && m_model->isEditable());
    m_actionRefresh->setEnabled(true);
    m_errorLabel->setText(m_model->loadError());
    m_errorLabel->setVisible(!m_model->loadError().isEmpty());
}

void ServersPage::currentChanged(const QModelIndex &current)
{
    m_currentServer = current.isValid() ? current.row() : -1;
    updateState();
}

// Keeps the row number right when rows above the current one go: with 5 current and rows 1 to 2
// removed, 5 - 2 gives 3. It also completes the removal of the current row itself. Qt moves the
// current index before the rows disappear, so removing row 2 may first make currentChanged store
// 3, which becomes 2 here. The fields already show the right server and need no refresh.
void ServersPage::rowsRemoved(const QModelIndex &, int first, int last)
{
    if (m_currentServer >= first && m_currentServer > last)
        m_currentServer -= last - first + 1;
}

void ServersPage::runningStateChanged(bool running)
{
    // A repeated report of the same state is dropped, so lock and unlock are called in turn and
    // not twice in a row.
    if (running == m_instanceRunning)
        return;
    m_instanceRunning = running;
    if (running)
        m_model->lock();
    else
        m_model->unlock();
    updateState();
}

void ServersPage::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows | QItemSelectionModel::Current);
    // Setting the current index emits currentChanged, which also fills the fields, but not if that
    // index was current already. Storing the row here covers both cases.
    m_currentServer = row;
}

void ServersPage::on_actionAdd_triggered()
{
    // Without a current row the new one goes to the end, not above the first.
    const int row = m_model->addEmptyRow(m_currentServer < 0 ? -1 : m_currentServer + 1);
    // A negative row means nothing was added, and the selection stays where it was.
    if (row < 0)
        return;
    selectRow(row);
}

// Blocks until answered. No is the default button, so pressing Enter straight away keeps the
// server. The unique_ptr deletes the box on return instead of leaving it to the parent page.
bool ServersPage::confirmRemoval(const QString &serverName)
{
    const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        this, tr("Confirm Removal"),
        tr("You are about to remove \"%1\".\nThis is permanent and the server will be gone from your list forever (A "
           "LONG TIME).\n\nAre you sure?")
            .arg(serverName),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
    return box->exec() == QMessageBox::Yes;
}

void ServersPage::on_actionRemove_triggered()
{
    const ServerEntry *entry = m_model->serverAt(m_currentServer);
    if (!entry || !confirmRemoval(entry->name))
        return;
    // The row is not corrected here: currentChanged and rowsRemoved do that as the model drops it.
    m_model->removeServer(m_currentServer);
}

void ServersPage::on_actionMove_Up_triggered()
{
    // The same server stays current and just its number changes, for example from 3 to 2. If the
    // model refuses the move, the number must stay too.
    if (m_model->moveUp(m_currentServer))
        m_currentServer--;
}

void ServersPage::on_actionMove_Down_triggered()
{
    if (m_model->moveDown(m_currentServer))
        m_currentServer++;
}

void ServersPage::on_actionJoin_triggered()
{
    const ServerEntry *entry = m_model->serverAt(m_currentServer);
    // m_instance is a QPointer and turns null if the instance is destroyed while the page lives
    // on.
    if (!entry || !m_instance || !serversJoinLauncher())
        return;
    // The target is made from the address text and shared, so it does not depend on the entry
    // staying in the list.
    const auto target = std::make_shared<MinecraftTarget>(MinecraftTarget::fromText(entry->address, false));
    serversJoinLauncher()(m_instance, target);
}

void ServersPage::on_actionRefresh_triggered()
{
    m_model->queryServersStatus();
}

void ServersPage::showContextMenu(const QPoint &position)
{
    // popup returns at once, so the menu must outlive this method; it deletes itself when closed.
    QMenu *menu = m_toolBar->createContextMenu(this, tr("Context menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(position));
}
