/*
 * Shows the resources of one folder in a list that can be sorted and filtered, with details below
 * and an action bar beside it, and carries out the actions on the selection. The view works in
 * indexes of m_proxy and the folder model in its own; mappedSelection() and resourceAtView() turn
 * the first into the second. Signals of the selection and the model drive the actions, the details
 * and the counts in the header. Questions, file pickers and opened folders go through m_prompts.
 * opened() and closed() start and stop the watching of the folder.
 */
#include "ui/pages/instance/resources/ExternalResourcesPage.h"

#include "core/AppServices.h"
#include "minecraft/instances/BaseInstance.h"
#include "net/WebUrl.h"
#include "ui/DesktopShell.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/pages/ResourceColumnLayout.h"
#include "ui/pages/instance/VersionPage.h"
#include "ui/widgets/BarScrollArea.h"
#include "ui/widgets/InfoFrame.h"
#include "ui/widgets/views/ModListView.h"
#include "ui/widgets/views/TextSizeCacheDelegate.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDropEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The update-lock column: a lock or an open lock, flipped by a left click.
class LockDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws an ordinary item whose text is removed and whose icon is the lock, so the style still
    // paints the background of a selected row. The state comes from Qt::UserRole, the role
    // editorEvent() writes.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool locked = index.data(Qt::UserRole).toBool();
        opt.icon = QIcon::fromTheme(locked ? QStringLiteral("lock") : QStringLiteral("unlock"));
        opt.text.clear();
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.decorationAlignment = Qt::AlignHCenter | Qt::AlignBottom;
        opt.decorationPosition = QStyleOptionViewItem::Top;
        // Three quarters of the shorter side: a cell 40 wide and 24 high gets an icon of 18 by 18.
        const int side = std::min(opt.rect.width(), opt.rect.height()) * 3 / 4;
        opt.decorationSize = QSize(side, side);
        const QWidget *widget = option.widget;
        // An option need not carry a widget; the application's style draws the cell then.
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    // Flips the lock when the left button is released. A double click brings two releases, so it
    // flips twice and leaves the lock as it was. True marks the event as handled, false leaves it
    // to the view.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            return true; // each click of a double click has flipped the lock already
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        // A right click opens the context menu; it must not change the lock on its way.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // Both the model and the index are the view's, so the change goes through the proxy, which
        // maps it to the folder model.
        model->setData(index, !index.data(Qt::UserRole).toBool(), Qt::UserRole);
        return true;
    }
};

QList<QHeaderView::ResizeMode> resourceHeaderModes(const QList<ResourceFolderModel::ResizeMode> &modes)
{
    QList<QHeaderView::ResizeMode> result;
    // Converted by number, so the values of ResourceFolderModel::ResizeMode have to stay equal to
    // those of QHeaderView::ResizeMode.
    for (const ResourceFolderModel::ResizeMode mode : modes)
        result.append(QHeaderView::ResizeMode(int(mode)));
    return result;
}

} // namespace

ExternalResourcesPage::Prompts ExternalResourcesPage::Prompts::desktop()
{
    // The boxes, pickers and folder openings every page of an instance uses.
    const VersionPage::Prompts shared = VersionPage::Prompts::desktop();
    Prompts prompts;
    prompts.ask = shared.ask;
    prompts.inform = shared.inform;
    prompts.pickFiles = shared.pickFiles;
    prompts.openFolder = shared.openFolder;
    prompts.runTask = [](Task *task, QWidget *parent) {
        ProgressDialog dialog(parent);
        // The dialog's skip button serves as the abort button of the task.
        dialog.showSkipButton(ProgressDialog::tr("Abort"));
        dialog.runTaskModal(task);
    };
    prompts.openUrl = [](const QUrl &url) { DesktopShell::openWebUrl(url); };
    return prompts;
}

ExternalResourcesPage::ExternalResourcesPage(BaseInstance *instance, ResourceFolderModel *model,
                                             QWidget *parent)
    : ToolBarPage(parent), m_prompts(Prompts::desktop()), m_instance(instance), m_model(model)
{
    // Comes first, since all that follows reaches for the widgets and actions made there.
    setupForm();

    m_proxy = new ResourceFolderModel::ProxyModel(this);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSourceModel(model);
    // Qt reads -1 as all columns instead of a single one.
    m_proxy->setFilterKeyColumn(-1);
    // Has to come before the selection model is fetched below: setModel() gives the view a new
    // one, and connections made to the earlier one would no longer follow the view.
    ui.treeView->setModel(m_proxy);

    if (model) {
        // The update lock is the last column of the model; setSelectedUpdateLock() counts on the
        // same position.
        ui.treeView->setItemDelegateForColumn(model->columnCount() - 1, new LockDelegate(ui.treeView));
        // Modes only take once the view has the model's columns.
        ui.treeView->setResizeModes(resourceHeaderModes(model->columnResizeModes()));
        // A column sized to its contents (the dates) is measured over many rows at each layout.
        const auto &modes = model->columnResizeModes();
        for (int column = 0; column < modes.size(); ++column)
            if (modes.at(column) == ResourceFolderModel::ResizeMode::ResizeToContents)
                ui.treeView->setItemDelegateForColumn(column, new TextSizeCacheDelegate(ui.treeView));
    }

    // Key presses arrive at the view and drops at its viewport, so eventFilter() has to watch
    // both.
    ui.treeView->installEventFilter(this);
    ui.treeView->viewport()->installEventFilter(this);
    ui.treeView->sortByColumn(1, Qt::AscendingOrder);
    ui.treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(ui.actionAddItem, &QAction::triggered, this, &ExternalResourcesPage::addItem);
    connect(ui.actionRemoveItem, &QAction::triggered, this, &ExternalResourcesPage::removeItem);
    connect(ui.actionEnableItem, &QAction::triggered, this, &ExternalResourcesPage::enableItem);
    connect(ui.actionDisableItem, &QAction::triggered, this, &ExternalResourcesPage::disableItem);
    connect(ui.actionViewHomepage, &QAction::triggered, this, &ExternalResourcesPage::viewHomepage);
    connect(ui.actionViewConfigs, &QAction::triggered, this, &ExternalResourcesPage::viewConfigs);
    connect(ui.actionViewFolder, &QAction::triggered, this, &ExternalResourcesPage::viewFolder);
    connect(ui.treeView, &ModListView::customContextMenuRequested, this,
            &ExternalResourcesPage::showContextMenu);
    connect(ui.treeView, &ModListView::activated, this, &ExternalResourcesPage::itemActivated);
    connect(ui.actionLockUpdates, &QAction::triggered, this, &ExternalResourcesPage::lockUpdates);
    connect(ui.actionUnlockUpdates, &QAction::triggered, this, &ExternalResourcesPage::unlockUpdates);

    QItemSelectionModel *selection = ui.treeView->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // filterTextChanged() takes the current row away and puts it back; the details
                // must not follow these steps.
                if (m_filtering)
                    return;
                if (current.isValid())
                    updateFrame(current, previous);
                else
                    ui.frame->resetContents();
            });
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &ExternalResourcesPage::refreshHeaderInfo);
    if (model) {
        connect(model, &ResourceFolderModel::updateFinished, this, &ExternalResourcesPage::refreshHeaderInfo);
        // Takes the queued way, so that several finished parses in a row lead to a single count.
        connect(model, &ResourceFolderModel::parseFinished, this, &ExternalResourcesPage::refreshHeaderInfoLater);
    }
    connect(selection, &QItemSelectionModel::selectionChanged, this, &ExternalResourcesPage::updateActions);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &ExternalResourcesPage::followSelection);
    if (model) {
        connect(model, &ResourceFolderModel::rowsInserted, this, &ExternalResourcesPage::updateActions);
        connect(model, &ResourceFolderModel::rowsRemoved, this, &ExternalResourcesPage::updateActions);
        connect(model, &ResourceFolderModel::dataChanged, this, &ExternalResourcesPage::updateActions);
        // The view listens to its delegate for this signal and lays its rows out again; emitting
        // it here passes the model's notice on.
        connect(model, &ResourceFolderModel::sizeHintChanged, this,
                [this] { emit ui.treeView->itemDelegate()->sizeHintChanged(QModelIndex()); });
    }
    QHeaderView *header = ui.treeView->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            &ExternalResourcesPage::showHeaderContextMenu);

    // Column 0 gets no width from here; event() repeats this after a change of style.
    header->resizeSection(0, 0);
    if (model) {
        m_columnLayout = new ResourceColumnLayout(model, ui.treeView);
        // Connected after the resize of column 0 above, so that step does not cause a save.
        connect(header, &QHeaderView::sectionResized, m_columnLayout, &ResourceColumnLayout::save);
    }

    connect(ui.filterEdit, &QLineEdit::textChanged, this, &ExternalResourcesPage::filterTextChanged);
    // Starts the page in the state of an empty selection: no row is current, and the actions that
    // need selected rows are off.
    leaveNothingCurrent();
    updateActions();
}

ExternalResourcesPage::~ExternalResourcesPage() = default;

BaseInstance *ExternalResourcesPage::instance() const
{
    return m_instance;
}

QAction *ExternalResourcesPage::newAction(const char *name)
{
    // The page is the parent and deletes the action with itself. The texts are not set here but in
    // retranslate().
    auto *action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Lays out a grid: the list, the details and the filter are rows 1 to 3 over columns 1 and 2, and
// the bar takes column 3 along all three rows. The texts come last, when every action they are set
// on exists.
void ExternalResourcesPage::setupForm()
{
    setObjectName(QStringLiteral("ExternalResourcesPage"));
    resize(1042, 501);
    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.gridLayout = new QGridLayout(ui.centralwidget);
    ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui.gridLayout->setContentsMargins(0, 0, 0, 0);

    ui.treeView = new ModListView(ui.centralwidget);
    ui.treeView->setObjectName(QStringLiteral("treeView"));
    ui.treeView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.treeView->setAcceptDrops(true);
    // Rows cannot be dragged out of the list; files can be dropped on it, which eventFilter()
    // handles.
    ui.treeView->setDragDropMode(QAbstractItemView::DropOnly);
    // Lets the view take the height of one row for all of them, which spares measuring each; rows
    // must therefore not differ in height.
    ui.treeView->setUniformRowHeights(true);
    ui.gridLayout->addWidget(ui.treeView, 1, 1, 1, 2);

    ui.frame = new InfoFrame(ui.centralwidget);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    ui.gridLayout->addWidget(ui.frame, 2, 1, 1, 2);

    ui.filterEdit = new QLineEdit(ui.centralwidget);
    ui.filterEdit->setObjectName(QStringLiteral("filterEdit"));
    ui.gridLayout->addWidget(ui.filterEdit, 3, 1, 1, 2);
    setCentralWidget(ui.centralwidget);

    ui.actionsToolbar = new WideBar(this);
    ui.actionsToolbar->setObjectName(QStringLiteral("actionsToolbar"));
    ui.actionsToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ui.actionsToolbar->setProperty("useDefaultAction", true);
    // Beside the list and its details, scrolling when the page is shorter than the bar's buttons.
    ui.gridLayout->addWidget(new BarScrollArea(ui.actionsToolbar, ui.centralwidget), 1, 3, 3, 1);

    ui.actionAddItem = newAction("actionAddItem");
    ui.actionRemoveItem = newAction("actionRemoveItem");
    ui.actionEnableItem = newAction("actionEnableItem");
    ui.actionDisableItem = newAction("actionDisableItem");
    ui.actionViewConfigs = newAction("actionViewConfigs");
    ui.actionViewFolder = newAction("actionViewFolder");
    ui.actionDownloadItem = newAction("actionDownloadItem");
    ui.actionUpdateItem = newAction("actionUpdateItem");
    ui.actionResetItemMetadata = newAction("actionResetItemMetadata");
    ui.actionVerifyItemDependencies = newAction("actionVerifyItemDependencies");
    ui.actionExportMetadata = newAction("actionExportMetadata");
    ui.actionChangeVersion = newAction("actionChangeVersion");
    ui.actionViewHomepage = newAction("actionViewHomepage");
    ui.actionLockUpdates = newAction("actionLockUpdates");
    ui.actionUnlockUpdates = newAction("actionUnlockUpdates");
    // Off until something turns them on. updateActions() does so for the ones it knows, but it
    // leaves actionDownloadItem alone, which ExternalPackPage enables itself.
    for (QAction *action :
         {ui.actionRemoveItem, ui.actionEnableItem, ui.actionDisableItem, ui.actionDownloadItem,
          ui.actionUpdateItem, ui.actionExportMetadata, ui.actionChangeVersion, ui.actionViewHomepage})
        action->setEnabled(false);
    // Without this Qt may move an action into the application menu on macOS because of its text.
    for (QAction *action :
         {ui.actionResetItemMetadata, ui.actionVerifyItemDependencies, ui.actionChangeVersion})
        action->setMenuRole(QAction::NoRole);

    // Only some of the actions go on the bar here. The others exist so that a derived page can
    // place them, as ExternalPackPage does with the download and update actions.
    ui.actionsToolbar->appendAction(ui.actionAddItem);
    ui.actionsToolbar->appendSeparator();
    ui.actionsToolbar->appendAction(ui.actionRemoveItem);
    ui.actionsToolbar->appendAction(ui.actionEnableItem);
    ui.actionsToolbar->appendAction(ui.actionDisableItem);
    ui.actionsToolbar->appendSeparator();
    ui.actionsToolbar->appendAction(ui.actionViewHomepage);
    ui.actionsToolbar->appendAction(ui.actionViewFolder);
    ui.actionsToolbar->placeSpacerBefore(ui.actionViewFolder);

    // Called during construction, this reaches the version of this class and not an override, so a
    // derived page has to set its own texts afterwards, as ExternalPackPage does when it places
    // its actions.
    retranslate();
}

void ExternalResourcesPage::retranslate()
{
    ui.filterEdit->setPlaceholderText(tr("Search"));
    ui.actionsToolbar->setWindowTitle(tr("Actions"));
    const auto texts = [](QAction *action, const QString &text, const QString &toolTip) {
        action->setText(text);
        action->setToolTip(toolTip);
    };
    texts(ui.actionAddItem, tr("&Add File"), tr("Add a locally downloaded file."));
    texts(ui.actionRemoveItem, tr("&Remove"), tr("Remove all selected items."));
    texts(ui.actionEnableItem, tr("&Enable"), tr("Enable all selected items."));
    texts(ui.actionDisableItem, tr("&Disable"), tr("Disable all selected items."));
    texts(ui.actionViewConfigs, tr("View &Configs"),
          tr("Open the 'config' folder in the system file manager."));
    texts(ui.actionViewFolder, tr("View &Folder"), tr("Open the folder in the system file manager."));
    texts(ui.actionDownloadItem, tr("&Download"), tr("Download resources from online mod platforms."));
    texts(ui.actionUpdateItem, tr("Check for &Updates"),
          tr("Try to check or update all selected resources (all resources if none are selected)."));
    // With an empty tool tip Qt shows the text of the action instead.
    texts(ui.actionResetItemMetadata, tr("Reset Update Metadata"), QString());
    texts(ui.actionVerifyItemDependencies, tr("Verify Dependencies"), QString());
    texts(ui.actionExportMetadata, tr("Export List"), tr("Export resource's metadata to text."));
    texts(ui.actionChangeVersion, tr("Change Version"), tr("Change a resource's version."));
    texts(ui.actionViewHomepage, tr("View Homepage"), tr("View the homepages of all selected items."));
    texts(ui.actionLockUpdates, tr("Lock Updates"), tr("Lock the resource to prevent it from being updated"));
    texts(ui.actionUnlockUpdates, tr("Unlock Updates"), tr("Unlock the resource to allow it to be updated"));
}

void ExternalResourcesPage::opened()
{
    if (m_model)
        m_model->startWatching();
}

void ExternalResourcesPage::closed()
{
    if (m_model)
        m_model->stopWatching();
}

QItemSelection ExternalResourcesPage::mappedSelection() const
{
    // One range in the view can become several here, because sorting and filtering put rows side
    // by side that are apart in the model.
    return m_proxy->mapSelectionToSource(ui.treeView->selectionModel()->selection());
}

QModelIndexList ExternalResourcesPage::selectedRows() const
{
    QModelIndexList rows;
    // The selection holds an index for each selected cell; keeping column 0 leaves one per row.
    // Two rows selected over six columns give twelve indexes and two results.
    for (const QModelIndex &index : mappedSelection().indexes())
        if (index.column() == 0)
            rows.append(index);
    return rows;
}

QList<Resource *> ExternalResourcesPage::selectedResources() const
{
    return m_model ? m_model->resourcesAt(selectedRows()) : QList<Resource *>();
}

Resource *ExternalResourcesPage::resourceAtView(const QModelIndex &viewIndex) const
{
    const QModelIndex source = m_proxy->mapToSource(viewIndex);
    // resourceAtRow() returns a reference, so a missing model, an invalid index and a row past the
    // end all have to be ruled out first; each of them gives null.
    if (!m_model || !source.isValid() || source.row() >= m_model->rowCount())
        return nullptr;
    return &m_model->resourceAtRow(source.row());
}

// Counts over the whole model, whatever the filter hides. With 12 resources, 9 of them enabled,
// and no selection the text is " (12 installed, 9 enabled)". A count of zero enabled is left out
// there, but stays when rows are selected: " (12 installed, 0 enabled, 2 selected)".
QString ExternalResourcesPage::countsText() const
{
    const int installed = m_model ? m_model->rowCount() : 0;
    int enabled = 0;
    if (m_model)
        for (const Resource::Ptr &resource : m_model->resources())
            enabled += resource->enabled() ? 1 : 0;
    const qsizetype selected = selectedRows().size();
    if (selected > 0)
        return tr(" (%1 installed, %2 enabled, %3 selected)").arg(installed).arg(enabled).arg(selected);
    if (enabled > 0)
        return tr(" (%1 installed, %2 enabled)").arg(installed).arg(enabled);
    return tr(" (%1 installed)").arg(installed);
}

void ExternalResourcesPage::refreshHeaderInfo()
{
    // The callback may be unset; then nothing is counted either.
    if (updateExtraInfo)
        updateExtraInfo(id(), countsText());
}

void ExternalResourcesPage::refreshHeaderInfoLater()
{
    // Joins requests into one: the first sets the flag and queues the count, and later ones return
    // until the event loop has run it. Each count walks all resources, so 200 requests in one go
    // cost one walk instead of 200.
    if (m_headerRefreshQueued)
        return;
    m_headerRefreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the count, so a request made during it queues another one instead of
            // being lost.
            m_headerRefreshQueued = false;
            refreshHeaderInfo();
        },
        Qt::QueuedConnection);
}

void ExternalResourcesPage::updateActions()
{
    const bool hasSelection = ui.treeView->selectionModel()->hasSelection();
    const bool hasResources = m_model && m_model->rowCount() > 0;
    const QList<Resource *> selected = selectedResources();
    const auto any = [&selected](auto predicate) {
        return std::any_of(selected.begin(), selected.end(), predicate);
    };
    const bool allLocked =
        !selected.isEmpty() &&
        std::all_of(selected.begin(), selected.end(), [](Resource *r) { return r->updateLockFlag(); });

    // Without a selection an update covers all resources, so the action stays on while there are
    // any. With a selection it goes off only when every selected resource is locked: one locked
    // and one unlocked leave it on.
    ui.actionUpdateItem->setEnabled(hasResources && !(hasSelection && allLocked));
    ui.actionResetItemMetadata->setEnabled(hasSelection);
    // ExternalPackPage::changePackVersion() gives up in the same cases: other than one selected
    // row, or no metadata.
    ui.actionChangeVersion->setEnabled(selected.size() == 1 && selected.first()->metadata());
    ui.actionRemoveItem->setEnabled(hasSelection);
    ui.actionEnableItem->setEnabled(hasSelection);
    ui.actionDisableItem->setEnabled(hasSelection);
    ui.actionViewHomepage->setEnabled(hasSelection &&
                                      any([](Resource *r) { return !r->homepage().isEmpty(); }));
    // Lock and unlock can be on together: of two selected resources with metadata, one locked and
    // one not, each action finds one to change. Resources without metadata turn neither on.
    ui.actionLockUpdates->setEnabled(hasSelection &&
                                     any([](Resource *r) { return r->metadata() && !r->updateLockFlag(); }));
    ui.actionUnlockUpdates->setEnabled(hasSelection &&
                                       any([](Resource *r) { return r->metadata() && r->updateLockFlag(); }));
    ui.actionExportMetadata->setEnabled(hasResources);
}

// A removal or an update takes the selected rows away and leaves the current row on a neighbour:
// that row would stay marked with its details shown while the actions, which act on the
// selection, are off. Without a selection nothing is marked and no details are shown.
void ExternalResourcesPage::followSelection()
{
    QItemSelectionModel *selection = ui.treeView->selectionModel();
    // The current row is left alone while anything is selected, so only a selection that became
    // empty goes on from here.
    if (selection->hasSelection())
        return;
    if (selection->currentIndex().isValid())
        leaveNothingCurrent();
    ui.frame->resetContents();
}

// Through the view, not its selection model: a view that was never told its current row makes
// its first row current when the focus comes back to it (a dialog over the window closed), which
// would show that row marked with its details while nothing is selected for the actions.
void ExternalResourcesPage::leaveNothingCurrent()
{
    ui.treeView->setCurrentIndex(QModelIndex());
}

void ExternalResourcesPage::updateFrame(const QModelIndex &current, const QModelIndex &)
{
    // For a row that maps to no resource the frame keeps what it shows.
    if (Resource *resource = resourceAtView(current))
        ui.frame->showResourceInfo(*resource);
}

void ExternalResourcesPage::addItem()
{
    if (!m_model)
        return;
    const QString defaultFolder = AppServices::stringSetting(QStringLiteral("CentralModsDir"));
    // A copy is changed, so pickerFilter keeps its placeholder for the next call.
    QString filter = pickerFilter;
    filter.replace(QLatin1String("%1"), displayName());
    //: Select whatever type of files the page contains. Example: 'Loader Mods'
    const QString caption = tr("Select %1").arg(displayName());
    // An empty list installs nothing and reports nothing, so it needs no check here.
    installFiles(m_prompts.pickFiles(helpPage(), caption, filter, defaultFolder, parentWidget(), false));
}

void ExternalResourcesPage::installFiles(const QStringList &paths)
{
    // Every file is tried and the failures are gathered for a single message, so one that cannot
    // be added does not hold back the rest.
    QStringList failures;
    for (const QString &path : paths) {
        // Tested anew for each file, as the model may go away between two of them.
        if (!m_model)
            return;
        if (m_model->installResource(path))
            continue;
        // Looked at only after a failure, to choose the wording: a file that can be read points to
        // the folder as the cause, any other to the file itself.
        const QFileInfo file(path);
        failures
            << (file.exists() && file.isReadable()
                    ? tr("%1: it could not be copied into the folder, or an entry of that name is in the way")
                          .arg(file.fileName())
                    : tr("%1: the file does not exist or cannot be read").arg(file.fileName()));
    }
    if (!failures.isEmpty())
        inform(tr("Error"),
               tr("These files were not added to %1:\n%2")
                   .arg(m_model->dir().absolutePath(), failures.join(QLatin1Char('\n'))),
               QMessageBox::Warning);
}

void ExternalResourcesPage::removeItem()
{
    if (!m_model)
        return;
    const QModelIndexList rows = selectedRows();
    const QList<Resource *> resources = m_model->resourcesAt(rows);
    const bool hasFolder =
        std::any_of(resources.begin(), resources.end(), [](Resource *r) { return r->fileinfo().isDir(); });
    // Two or more rows are asked about by their number and a single folder by its name. A single
    // file leaves the question empty and is not asked about here, though removeItems() may still
    // ask because of a running game.
    QString question;
    if (rows.size() >= 2)
        question =
            tr("You are about to remove %1 items.\nThis may be permanent and they will be gone from the "
               "folder.\n\nAre you sure?")
                .arg(rows.size());
    else if (hasFolder)
        question =
            tr("You are about to remove the folder \"%1\".\nThis may be permanent and it will be gone from "
               "the parent folder.\n\nAre you sure?")
                .arg(resources.first()->fileinfo().fileName());
    if (!question.isEmpty() && !confirm(tr("Confirm Removal"), question))
        return;
    removeItems(mappedSelection());
}

void ExternalResourcesPage::removeItems(const QItemSelection &selection)
{
    if (!confirmWhileRunning(tr("Confirm Delete"),
                             tr("If you remove this resource while the game is running it "
                                "may crash your game.\nAre you sure you want to do this?")))
        return;
    // Tested after the question, since the model may have gone while it was open.
    if (m_model)
        m_model->deleteResources(selection.indexes());
}

void ExternalResourcesPage::enableItem()
{
    if (m_model)
        m_model->setResourceEnabled(mappedSelection().indexes(), ToggleMode::ENABLE);
}

void ExternalResourcesPage::disableItem()
{
    if (m_model)
        m_model->setResourceEnabled(mappedSelection().indexes(), ToggleMode::DISABLE);
}

void ExternalResourcesPage::itemActivated(const QModelIndex &)
{
    // The activated index is ignored: a double click or Enter toggles the whole selection, not
    // only the row it happened on.
    if (m_model)
        m_model->setResourceEnabled(mappedSelection().indexes(), ToggleMode::TOGGLE);
}

void ExternalResourcesPage::viewHomepage()
{
    for (Resource *resource : selectedResources()) {
        const QString homepage = resource->homepage();
        if (homepage.isEmpty())
            continue;
        // The address comes from the resource's own files or records.
        const QUrl url(homepage);
        // Anything but a web address, a file address for one, is logged and passed over, and the
        // loop goes on with the next resource.
        if (!WebUrl::isWeb(url)) {
            qWarning().noquote() << "Not opening the homepage" << homepage << "of"
                                 << resource->fileinfo().fileName()
                                 << "- only http and https addresses are opened";
            continue;
        }
        qDebug().noquote() << "Opening URL" << homepage;
        m_prompts.openUrl(url);
    }
}

void ExternalResourcesPage::viewFolder()
{
    if (m_model)
        m_prompts.openFolder(m_model->dir().absolutePath());
}

void ExternalResourcesPage::viewConfigs()
{
    if (m_instance)
        m_prompts.openFolder(m_instance->configFolder());
}

void ExternalResourcesPage::lockUpdates()
{
    setSelectedUpdateLock(ToggleMode::ENABLE);
}

void ExternalResourcesPage::unlockUpdates()
{
    setSelectedUpdateLock(ToggleMode::DISABLE);
}

void ExternalResourcesPage::setSelectedUpdateLock(ToggleMode mode)
{
    if (!m_model)
        return;
    // The model takes the lock from the cells of its update-lock column, the last one.
    QModelIndexList lockCells;
    // Moves each selected row from column 0 to the lock column: in a model of 9 columns row 4
    // becomes the cell (4, 8). The rows are the model's own already, so they need no mapping.
    for (const QModelIndex &row : selectedRows())
        lockCells.append(m_model->index(row.row(), m_model->columnCount() - 1));
    m_model->setUpdateLock(lockCells, mode);
    // Locking leaves the selection as it is, so no selection signal would refresh the lock and
    // unlock actions.
    updateActions();
}

// A filter hides rows range by range, and the view hands a current row that is hidden on to the
// row after the range: each hand-over would show that row's details and lay the whole list out to
// scroll to it, in the middle of the keystroke, before the rows are all filtered. The current row
// is set aside while the rows change and comes back, unscrolled, where it is still shown; where it
// is not, nothing is current and no details are shown, as after a removal.
void ExternalResourcesPage::filterTextChanged(const QString &newContents)
{
    m_filterText = newContents;
    QItemSelectionModel *selection = ui.treeView->selectionModel();
    // Follows its row while the proxy filters and turns invalid when that row is hidden, which is
    // how the tests below tell the two cases apart.
    const QPersistentModelIndex current(selection->currentIndex());
    const bool hadCurrent = current.isValid();
    // Set before the first change of the current row and cleared after the last. A return in
    // between would leave the details frozen for good.
    m_filtering = true;
    // NoUpdate moves the current row only; the selected rows stay selected.
    if (hadCurrent)
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    m_proxy->setFilterText(newContents);
    if (current.isValid()) {
        const bool autoScroll = ui.treeView->hasAutoScroll();
        ui.treeView->setAutoScroll(false);
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        ui.treeView->setAutoScroll(autoScroll);
    }
    m_filtering = false;
    // Done by hand because the handler of currentChanged was silenced. A page that had no current
    // row before the filter keeps its frame as it is.
    if (hadCurrent && !current.isValid())
        ui.frame->resetContents();
}

void ExternalResourcesPage::showContextMenu(const QPoint &pos)
{
    QMenu *menu = ui.actionsToolbar->createContextMenu(this, tr("Context menu"));
    // popup() returns while the menu is still open, so the menu cannot be deleted here; it deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui.treeView->mapToGlobal(pos));
}

void ExternalResourcesPage::showHeaderContextMenu(const QPoint &pos)
{
    // Without a model there is no column layout, so the header has no menu to offer.
    if (!m_columnLayout || !m_model)
        return;
    QMenu *menu = m_columnLayout->makeColumnMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui.treeView->mapToGlobal(pos));
}

bool ExternalResourcesPage::event(QEvent *event)
{
    // Events can arrive before setupForm() has made the view, hence the test. The new style may
    // size the sections differently, so column 0 gives up its width again.
    if (event->type() == QEvent::StyleChange && ui.treeView)
        ui.treeView->header()->resizeSection(0, 0);
    return ToolBarPage::event(event);
}

bool ExternalResourcesPage::eventFilter(QObject *watched, QEvent *event)
{
    // Plus adds files and Delete removes the selected rows. True keeps the key from the view,
    // which has a use of its own for it: a tree view takes Plus to expand a branch.
    if (watched == ui.treeView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Plus) {
            addItem();
            return true;
        }
        if (key == Qt::Key_Delete) {
            removeItem();
            return true;
        }
    }
    // Dropped files go the way of added ones, so a file that cannot be taken is named too.
    if (watched == ui.treeView->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        // Only local files are taken: a drop of two files and one web link gives two paths. A drop
        // without any local file is passed on below.
        QStringList paths;
        for (const QUrl &url : drop->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        if (!paths.isEmpty()) {
            // Accepted before the files are installed, since installFiles() may end in a message
            // to the user.
            drop->acceptProposedAction();
            installFiles(paths);
            return true;
        }
    }
    return ToolBarPage::eventFilter(watched, event);
}
