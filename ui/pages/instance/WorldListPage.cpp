/*
 * Lists an instance's worlds beside a tool bar and adds, joins, renames, copies or deletes them,
 * runs external tools on them and manages their data packs. The view shows a sorting proxy over
 * the WorldList, and currentWorld maps back to the model, so actions work with model rows. An
 * action that asks a question remembers the world's folder first and looks it up again with
 * rowAfterQuestion. Installs, copies and deletions are queued and run one at a time, with the
 * folder watch off meanwhile. Questions, messages and file choosers go through m_prompts.
 */
#include "ui/pages/instance/WorldListPage.h"

#include "core/AppServices.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "core/tasks/Task.h"
#include "core/text/CommandLine.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/world/CopyWorldTask.h"
#include "minecraft/world/DeleteWorldTask.h"
#include "minecraft/world/InstallWorldTask.h"
#include "minecraft/world/World.h"
#include "minecraft/world/WorldList.h"
#include "ui/DesktopShell.h"
#include "ui/WindowSettings.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/PageView.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/pages/instance/resources/DataPackPage.h"
#include "ui/pages/instance/WorldListProxyModel.h"
#include "ui/widgets/BarScrollArea.h"
#include "ui/widgets/UiHelpers.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A profile without this trait cannot start straight into a world, so the page drops its Join
// action.
const QString quickPlayTrait = QStringLiteral("feature:is_quick_play_singleplayer");

// One launcher shared by all pages, built on first use so that it can be set before a page exists.
// It is empty until setJoinLauncher is called.
WorldListPage::JoinLauncher &worldsJoinLauncher()
{
    static WorldListPage::JoinLauncher launcher;
    return launcher;
}

// Null while there are no application services, so callers check the result.
SettingsObject *globalSettings()
{
    return AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr;
}

} // namespace

WorldListPage::Prompts WorldListPage::Prompts::desktop()
{
    Prompts prompts;
    prompts.ask = SettingsPrompts::desktop().ask;
    prompts.inform = [](QWidget *parent, const SettingsPrompts::Box &box) {
        QMessageBox *message =
            SelectableMessageBox::create(parent, box.title, box.text, box.icon, box.buttons, box.defaultButton);
        // show() returns at once, so nobody is left to delete the box; it frees itself when
        // closed.
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->show();
    };
    prompts.askText = [](QWidget *parent, const QString &title, const QString &label,
                         const QString &text) -> std::optional<QString> {
        // Tells a cancelled dialog, which gives nullopt, from an accepted empty text, which gives
        // an empty string.
        bool ok = false;
        const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return entered;
    };
    prompts.pickFiles = &UiHelpers::pickFiles;
    prompts.showTask = [](Task *task, QWidget *parent) {
        auto *dialog = new ProgressDialog(parent);
        // Connected before the dialog opens, so a task that ends at once still removes it.
        // deleteLater waits for the event loop, so the dialog is not destroyed inside its own
        // handling of the signal.
        QObject::connect(task, &Task::finished, dialog, &QObject::deleteLater);
        dialog->openForTask(task);
    };
    prompts.openFolder = [](const QString &folder) { DesktopShell::openLocalPath(QFileInfo(folder), true); };
    // Returns without waiting, so the dialog passed in must live on the heap and see to its own
    // deletion.
    prompts.openDialog = [](QDialog *dialog) { dialog->open(); };
    prompts.openGlobalSettings = [](QWidget *parent, const QString &pageId) {
        SettingsPagesHost::current().showGlobalSettings(parent, pageId);
    };
    return prompts;
}

// The order matters: setupForm makes the view and actions that the rest uses, and the model must
// be set before the selection model is connected. A null worlds gives an empty page.
WorldListPage::WorldListPage(BaseInstance *instance, WorldList *worlds, QWidget *parent, Prompts prompts)
    : ToolBarPage(parent), m_instance(instance), m_worlds(worlds), m_prompts(std::move(prompts))
{
    setupForm();
    m_toolsMenu = new QMenu(this);
    m_actionWorldTools->setMenu(m_toolsMenu);

    m_proxy = new WorldListProxyModel(this);
    m_proxy->setSourceModel(worlds);
    m_view->setModel(m_proxy);
    m_view->installEventFilter(this);
    m_view->sortByColumn(WorldList::NameColumn, Qt::AscendingOrder);
    QHeaderView *header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Without a list there are no columns, and a resize mode can be set only for a section that
    // exists.
    if (worlds) {
        header->setSectionResizeMode(WorldList::NameColumn, QHeaderView::Stretch);
        header->setSectionResizeMode(WorldList::GameModeColumn, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(WorldList::InfoColumn, QHeaderView::ResizeToContents);
    }

    connect(m_view, &QTreeView::customContextMenuRequested, this, &WorldListPage::showContextMenu);
    connect(m_view, &QTreeView::activated, this, [this] {
        // The slot is called directly, which bypasses the action's disabled state, so that state
        // is checked by hand.
        if (m_actionJoin->isEnabled())
            on_actionJoin_triggered();
    });
    // setModel gave the view a new selection model; a connection made before it would hang on the
    // old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { worldChanged(currentWorld()); });
    // A reload drops the current row without a word from the selection model.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { worldChanged(currentWorld()); });
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, [this] { worldChanged(currentWorld()); });
    connect(m_actionWorldTools, &QAction::triggered, this, [this] {
        if (currentWorld().isValid() && !m_toolsMenu->isEmpty())
            m_toolsMenu->popup(QCursor::pos());
    });
    if (SettingsObject *settings = globalSettings()) {
        if (const auto setting = settings->findSetting(QStringLiteral("WorldTools"))) {
            // A changed and a reset setting send different signals, and either can alter the tools
            // on offer.
            connect(setting.get(), &Setting::SettingChanged, this, [this] { rebuildWorldToolsMenu(); });
            connect(setting.get(), &Setting::settingReset, this, [this] { rebuildWorldToolsMenu(); });
        }
    }
    // No signal has been sent for the starting state, so the actions are set once by hand.
    worldChanged(currentWorld());
}

WorldListPage::~WorldListPage()
{
    // Covers a page destroyed while it is still open.
    if (m_worlds)
        m_worlds->endWatching();
    // The dialog's page refers to the model: it goes first.
    delete m_dataPackDialog;
    delete m_dataPackModel;
}

// Sets the launcher for every page at once; with an empty one, Join does nothing.
void WorldListPage::setJoinLauncher(JoinLauncher launcher)
{
    worldsJoinLauncher() = std::move(launcher);
}

// Builds the widgets, then the actions, then their texts, and connects the slots last. Each step
// relies on the objects made before it.
void WorldListPage::setupForm()
{
    setObjectName(QStringLiteral("WorldListPage"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *row = new QHBoxLayout(central);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 0, 0);

    m_view = new QTreeView(central);
    m_view->setObjectName(QStringLiteral("worldTreeView"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setAcceptDrops(true);
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    m_view->setAlternatingRowColors(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setSortingEnabled(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setIconSize(QSize(64, 64));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(m_view);
    setCentralWidget(central);

    m_toolBar = new WideBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Beside the list, scrolling when the page is shorter than the bar's buttons.
    row->addWidget(new BarScrollArea(m_toolBar, central));
    // The names are functional: connectSlotsByName ties "actionView_Folder" to
    // on_actionView_Folder_triggered. Renaming only one of the two breaks the action at run time,
    // not at compile time.
    const auto action = [this](const char *name) {
        auto *made = new QAction(this);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    m_actionAdd = action("actionAdd");
    m_actionJoin = action("actionJoin");
    m_actionRename = action("actionRename");
    m_actionCopy = action("actionCopy");
    m_actionRemove = action("actionRemove");
    m_actionCopySeed = action("actionCopy_Seed");
    m_actionRefresh = action("actionRefresh");
    m_actionViewFolder = action("actionView_Folder");
    m_actionResetIcon = action("actionReset_Icon");
    // Connected by hand in the constructor, since it opens a menu.
    m_actionWorldTools = action("actionWorldTools");
    m_actionDataPacks = action("actionData_Packs");
    m_toolBar->appendAction(m_actionAdd);
    m_toolBar->appendSeparator();
    for (QAction *entry : {m_actionJoin, m_actionRename, m_actionCopy, m_actionRemove, m_actionDataPacks,
                           m_actionWorldTools, m_actionResetIcon})
        m_toolBar->appendAction(entry);
    m_toolBar->appendSeparator();
    m_toolBar->appendAction(m_actionCopySeed);
    m_toolBar->appendAction(m_actionRefresh);
    m_toolBar->appendAction(m_actionViewFolder);
    // Comes after the appending, as the spacer is placed relative to an action on the bar. It sets
    // Refresh and View Folder apart from the rest.
    m_toolBar->placeSpacerBefore(m_actionRefresh);
    retranslate();
    // Looks through the children that exist now, so every action must already be made and named.
    QMetaObject::connectSlotsByName(this);
}

void WorldListPage::retranslate()
{
    m_toolBar->setWindowTitle(tr("Actions"));
    m_actionAdd->setText(tr("Add"));
    m_actionJoin->setText(tr("Join"));
    m_actionRename->setText(tr("Rename"));
    m_actionCopy->setText(tr("Copy"));
    m_actionRemove->setText(tr("Delete"));
    m_actionCopySeed->setText(tr("Copy Seed"));
    m_actionRefresh->setText(tr("Refresh"));
    m_actionViewFolder->setText(tr("View Folder"));
    m_actionResetIcon->setText(tr("Reset Icon"));
    m_actionResetIcon->setToolTip(tr("Remove world icon to make the game re-generate it on next load."));
    m_actionWorldTools->setText(tr("Tools"));
    m_actionWorldTools->setToolTip(tr("Run an external tool on the selected world."));
    m_actionDataPacks->setText(tr("Data Packs"));
    m_actionDataPacks->setToolTip(tr("Manage data packs inside the world."));
}

// Makes the Delete key in the list act like the Delete action. The event is consumed, so the view
// does not handle the key too; the slot itself copes with having no current world.
bool WorldListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        on_actionRemove_triggered();
        return true;
    }
    return ToolBarPage::eventFilter(watched, event);
}

// Starts the folder watch that closed() ends, and brings Join and the tools menu up to date for
// this showing.
void WorldListPage::opened()
{
    if (m_worlds)
        m_worlds->beginWatching();
    if (!supportsQuickPlay())
        m_toolBar->forgetAction(m_actionJoin);
    rebuildWorldToolsMenu();
}

void WorldListPage::closed()
{
    if (m_worlds)
        m_worlds->endWatching();
}

void WorldListPage::showContextMenu(const QPoint &position)
{
    QMenu *menu = m_toolBar->createContextMenu(this, tr("Context menu"));
    // A new menu is made for each request, so each one frees itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The view reports the position in viewport coordinates, which differ from the widget's own by
    // the header.
    menu->popup(m_view->viewport()->mapToGlobal(position));
}

// Returns an index of the WorldList, not of the view: a world shown first but stored at row 5
// gives row 5. The result is invalid without a list or a current row, which is the check the
// actions rely on.
QModelIndex WorldListPage::currentWorld() const
{
    if (!m_worlds)
        return {};
    return m_proxy->mapToSource(m_view->selectionModel()->currentIndex());
}

bool WorldListPage::supportsQuickPlay() const
{
    return m_instance && m_instance->profileTraits().contains(quickPlayTrait);
}

// Sets which actions are usable for the given model index; an invalid one disables those that need
// a world.
void WorldListPage::worldChanged(const QModelIndex &current)
{
    const bool haveWorld = current.isValid();
    for (QAction *entry :
         {m_actionCopySeed, m_actionRemove, m_actionCopy, m_actionRename, m_actionDataPacks, m_actionWorldTools})
        entry->setEnabled(haveWorld);
    // Tests for a null path, not an empty one. The icon is read from column 0, whichever column is
    // current.
    m_actionResetIcon->setEnabled(haveWorld &&
                                  !current.siblingAtColumn(0).data(WorldList::IconPathRole).toString().isNull());
    const bool quickPlay = supportsQuickPlay();
    m_actionJoin->setEnabled(haveWorld && quickPlay);
    // Also done here because the constructor runs this before opened() is ever called.
    if (!quickPlay)
        m_toolBar->forgetAction(m_actionJoin);
    for (QAction *entry : {m_actionAdd, m_actionRefresh, m_actionViewFolder})
        entry->setEnabled(true);
}

// Does not wait for the user: the caller goes on while the box is still showing.
void WorldListPage::warn(QWidget *parent, const QString &title, const QString &text)
{
    SettingsPrompts::Box box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    m_prompts.inform(parent, box);
}

// True means go ahead. Without a running instance no question is asked; otherwise only Yes counts,
// so closing the box refuses. The list may change while the box is open, so callers find their
// world again afterwards.
bool WorldListPage::confirmWorldChange(const QString &title)
{
    if (!m_instance || !m_instance->isRunning())
        return true;
    const auto box = SettingsPrompts::warningQuestion(
        title, tr("Changing a world while Minecraft is running is potentially unsafe.\nDo you wish to proceed?"));
    return m_prompts.ask(this, box) == QMessageBox::Yes;
}

void WorldListPage::on_actionAdd_triggered()
{
    if (!m_worlds)
        return;
    const QStringList files = m_prompts.pickFiles(displayName(), tr("Select a Minecraft world zip"),
                                                  tr("Minecraft World Zip File") + QStringLiteral(" (*.zip)"),
                                                  QString(), parentWidget(), false);
    // Each zip becomes its own task. A cancelled chooser gives no files, and a file for which no
    // task is made is skipped.
    for (const QString &file : files) {
        if (auto task = m_worlds->makeInstallTask(QFileInfo(file)))
            queueTask(task);
    }
}

// A set m_runningTask means the queue is busy, including the moment between a task's end and the
// next start. With three zips the first starts at once and the other two wait.
void WorldListPage::queueTask(shared_qobject_ptr<Task> task)
{
    m_pendingTasks.append(std::move(task));
    if (!m_runningTask)
        runNextTask();
}

// Takes the next task, or lets go of the last one and turns the watch back on when none is left.
void WorldListPage::runNextTask()
{
    if (m_pendingTasks.isEmpty()) {
        m_runningTask.reset();
        if (m_worlds)
            m_worlds->beginWatching();
        return;
    }
    // Stops the watch while a task changes the folder, so that half-finished worlds do not set off
    // reloads.
    if (m_worlds)
        m_worlds->endWatching();
    // Releases the previous task. That is why this method is queued and not called from the
    // finished signal: the sender could be destroyed while still sending it.
    m_runningTask = m_pendingTasks.takeFirst();
    Task *task = m_runningTask.get();
    // A failure only warns; moving on is left to the finished signal.
    connect(task, &Task::failed, this, [this](const QString &reason) {
        warn(this, tr("Error"), reason);
    });
    // The next task starts once this one has sent its last signal.
    connect(task, &Task::finished, this,
            [this] { QMetaObject::invokeMethod(this, &WorldListPage::runNextTask, Qt::QueuedConnection); });
    m_prompts.showTask(task, this);
    // The prompt may have started the task already, or even run it to its end, so it is started
    // only when neither has happened.
    if (!task->isRunning() && !task->isFinished())
        task->start();
}

void WorldListPage::on_actionJoin_triggered()
{
    const QModelIndex world = currentWorld();
    // An empty launcher tests false, so Join ends quietly when none was set.
    if (!world.isValid() || !m_instance || !worldsJoinLauncher())
        return;
    // The pointer belongs to the list and may not survive a reload, so it is used at once and not
    // kept.
    const auto *entry = static_cast<const World *>(world.data(WorldList::WorldPointerRole).value<void *>());
    if (!entry)
        return;
    auto target = std::make_shared<MinecraftTarget>();
    // The world is named by its folder, not by the level name that the user sees.
    target->world = entry->folderName();
    worldsJoinLauncher()(m_instance, target);
}

// Finds the world again by its folder path, as level names may repeat and rows may shift. It
// returns -1 after telling the user, so callers simply stop.
int WorldListPage::rowAfterQuestion(const QString &folder, const QString &levelName)
{
    if (m_worlds) {
        for (int row = 0; row < m_worlds->rowCount(); ++row) {
            if (m_worlds->index(row, 0).data(WorldList::FolderPathRole).toString() == folder)
                return row;
        }
    }
    // The message names the parent folder: "/games/saves/Home" gives "/games/saves". Both values
    // go into one arg call, so a "%2" inside a level name is not replaced.
    warn(this, tr("Error"),
         tr("The world \"%1\" is no longer in %2; nothing was changed.").arg(levelName, QFileInfo(folder).path()));
    return -1;
}

// Asks up to two questions, then looks the world up once, after the last of them, and renames it.
void WorldListPage::on_actionRename_triggered()
{
    const QModelIndex world = currentWorld();
    if (!world.isValid())
        return;
    // The list may be read again while a question is open: the world is found again by its folder.
    const QString folder = world.data(WorldList::FolderPathRole).toString();
    const QString levelName = world.data(WorldList::LevelNameRole).toString();
    if (!confirmWorldChange(tr("Rename World")))
        return;
    const std::optional<QString> name =
        m_prompts.askText(this, tr("World name"), tr("Enter a new world name."), levelName);
    // Cancelling and entering nothing are treated alike: the name stays.
    if (!name || name->isEmpty())
        return;
    const int row = rowAfterQuestion(folder, levelName);
    if (row < 0)
        return;
    // Fetched only now, because a reload during the questions could have left an earlier pointer
    // dangling.
    auto *entry = static_cast<World *>(m_worlds->index(row, 0).data(WorldList::WorldPointerRole).value<void *>());
    if (!entry)
        return;
    // On failure the result carries the error text and the list stays as it is; on success the
    // list is read again to show the new name.
    if (const auto renamed = entry->renameLevel(*name); !renamed)
        warn(this, tr("Error"), renamed.error());
    else
        m_worlds->reload();
}

// Works like renaming up to the lookup, but hands the copying to the task queue, so it may wait
// behind earlier tasks.
void WorldListPage::on_actionCopy_triggered()
{
    const QModelIndex world = currentWorld();
    if (!world.isValid())
        return;
    const QString folder = world.data(WorldList::FolderPathRole).toString();
    const QString levelName = world.data(WorldList::LevelNameRole).toString();
    if (!confirmWorldChange(tr("Copy World")))
        return;
    const std::optional<QString> name =
        m_prompts.askText(this, tr("World name"), tr("Enter a new name for the copy."), levelName);
    if (!name || name->isEmpty())
        return;
    // The row goes straight into makeCopyTask, with no dialog in between that could make it stale.
    const int row = rowAfterQuestion(folder, levelName);
    if (row < 0)
        return;
    if (auto task = m_worlds->makeCopyTask(row, *name))
        queueTask(task);
}

// Serves the tool bar and the Delete key alike, so it checks for a current world itself. Only Yes
// deletes.
void WorldListPage::on_actionRemove_triggered()
{
    const QModelIndex world = currentWorld();
    if (!world.isValid())
        return;
    const QString folder = world.data(WorldList::FolderPathRole).toString();
    const QString levelName = world.data(WorldList::LevelNameRole).toString();
    const auto box = SettingsPrompts::warningQuestion(
        tr("Confirm Deletion"),
        tr("You are about to delete \"%1\".\nThe world may be gone forever (A LONG TIME).\n\nAre you sure?")
            .arg(levelName));
    if (m_prompts.ask(this, box) != QMessageBox::Yes)
        return;
    const int row = rowAfterQuestion(folder, levelName);
    if (row < 0)
        return;
    if (auto task = m_worlds->makeDeleteTask(row))
        queueTask(task);
}

void WorldListPage::on_actionCopy_Seed_triggered()
{
    const QModelIndex world = currentWorld();
    if (!world.isValid())
        return;
    // Seeds are signed 64-bit numbers, so a narrower conversion would cut them. They are copied as
    // plain decimals, such as -42.
    QGuiApplication::clipboard()->setText(QString::number(world.data(WorldList::SeedRole).toLongLong()));
}

void WorldListPage::on_actionRefresh_triggered()
{
    if (m_worlds)
        m_worlds->reload();
}

void WorldListPage::on_actionView_Folder_triggered()
{
    if (m_worlds)
        m_prompts.openFolder(m_worlds->folder().absolutePath());
}

void WorldListPage::on_actionReset_Icon_triggered()
{
    const QModelIndex world = currentWorld();
    // A valid index implies a list, so m_worlds needs no check. The action is disabled by hand
    // because removing an icon need not change the current row, which is what normally updates it.
    if (world.isValid() && m_worlds->removeIcon(world.row()))
        m_actionResetIcon->setEnabled(false);
}

// Fills the menu from the WorldTools setting, a JSON object that maps each tool's name to its
// command. Clearing also deletes the old entries that the menu owns, along with their connections.
void WorldListPage::rebuildWorldToolsMenu()
{
    m_toolsMenu->clear();
    const QVariantMap tools =
        Json::parseVariantMap(globalSettings() ? globalSettings()->value(QStringLiteral("WorldTools")).toString() : QString());
    bool anyTool = false;
    // The map is ordered by key, so the tools appear sorted by name, not in the order of the JSON.
    for (auto tool = tools.cbegin(); tool != tools.cend(); ++tool) {
        // A tool without a name is skipped and does not count, so a setting holding only such
        // tools shows the placeholder below.
        if (tool.key().isEmpty())
            continue;
        anyTool = true;
        QAction *entry = m_toolsMenu->addAction(tool.key());
        // Name and command are captured by value, as the map is gone by the time the entry is
        // clicked.
        connect(entry, &QAction::triggered, this,
                [this, name = tool.key(), command = tool.value().toString()] { runWorldTool(name, command); });
    }
    if (!anyTool) {
        m_toolsMenu->addAction(tr("No Tools Added"))->setEnabled(false);
        m_toolsMenu->addSeparator();
        connect(m_toolsMenu->addAction(tr("Open Settings")), &QAction::triggered, this,
                [this] { m_prompts.openGlobalSettings(this, QStringLiteral("external-tools")); });
    }
    m_actionWorldTools->setEnabled(currentWorld().isValid());
}

void WorldListPage::runWorldTool(const QString &name, const QString &command)
{
    const QModelIndex world = currentWorld();
    if (!world.isValid())
        return;
    const QString folder = world.data(WorldList::FolderPathRole).toString();
    const QString levelName = world.data(WorldList::LevelNameRole).toString();
    // The row itself is not needed here; the lookup only makes sure that the folder is still in
    // the list before a program is let loose on it.
    if (!confirmWorldChange(name) || rowAfterQuestion(folder, levelName) < 0)
        return;
    // Holds WORLD_PATH alone and serves only to expand the command. It is not given to the
    // process, which inherits the launcher's own environment.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("WORLD_PATH"), folder);
    QStringList arguments = StringUtils::splitAndExpandArguments(command, environment);
    if (arguments.isEmpty()) {
        warn(parentWidget(), tr("Invalid command"), tr("The tool command is empty."));
        return;
    }
    // The tool is the user's own program: it is started on its own, so the page neither waits
    // for it to come up nor takes it down when the window closes. Arguments go to it as they
    // are, never through a shell.
    QProcess process;
    // Takes the program off the list, so it must come before the arguments are set: "viewer --open
    // map" starts viewer with "--open" and "map".
    process.setProgram(arguments.takeFirst());
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // False means only that the program could not be started; how it ends later is not seen.
    if (!process.startDetached())
        warn(parentWidget(), tr("Tool failed to start!"),
             tr("The tool could not be started.\nError: %1").arg(process.errorString()));
}

// Opens a window-modal dialog with the data packs of the current world. The dialog frees itself on
// closing, while its model stays until the next opening or the page's destruction.
void WorldListPage::on_actionData_Packs_triggered()
{
    const QModelIndex world = currentWorld();
    if (!world.isValid())
        return;
    const QString worldFolder = world.data(WorldList::FolderPathRole).toString();
    const QString levelName = world.data(WorldList::LevelNameRole).toString();
    if (!confirmWorldChange(tr("Manage Data Packs")) || rowAfterQuestion(worldFolder, levelName) < 0)
        return;
    const QString folder = FS::joinPaths(worldFolder, QStringLiteral("datapacks"));
    SettingsObject *settings = globalSettings();

    auto *dialog = new QDialog(this);
    dialog->setWindowTitle(tr("Data packs for %1").arg(levelName));
    dialog->setWindowModality(Qt::WindowModal);
    const QSize windowSize = window()->size();
    // Half the window's width and three quarters of its height, each at least 400: a 1000 by 800
    // window gives 500 by 600, a 700 by 500 one gives 400 by 400.
    dialog->resize(std::max(400, windowSize.width() / 2), std::max(400, windowSize.height() * 3 / 4));
    if (settings) {
        // Applied after the resize, so a stored geometry wins over the computed size.
        const QByteArray geometry =
            QByteArray::fromBase64(settings->value(QStringLiteral("DataPackDownloadGeometry")).toByteArray());
        WindowSettings::restoreBytes(dialog, geometry);
    }

    // The page of an earlier dialog still refers to the old model: that dialog goes first.
    delete m_dataPackDialog;
    delete m_dataPackModel;
    // Metadata is kept unless the setting turns it off; without global settings it is kept.
    const bool keepsMetadata = !(settings && settings->value(QStringLiteral("ModMetadataDisabled")).toBool());
    m_dataPackModel = new DataPackFolderModel(folder, m_instance, keepsMetadata, true);
    m_dataPackDialog = dialog;

    GenericPageProvider provider(dialog->windowTitle());
    provider.addPageCreator([this, dialog] {
        return static_cast<BasePage *>(new DataPackPage(m_instance, m_dataPackModel, dialog));
    });
    auto *layout = new QVBoxLayout(dialog);
    // Enter in the page's list must not close the dialog: a hidden default button takes it.
    auto *enterSink = new QPushButton(dialog);
    enterSink->setDefault(true);
    enterSink->hide();
    layout->addWidget(enterSink);
    auto *container = new PageContainer(&provider, {}, dialog);
    // The container holds a single page, so a list to choose pages from would be of no use.
    if (auto *pageList = container->findChild<PageView *>())
        pageList->hide();
    layout->addWidget(container);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, dialog);
    // reject() ends in the finished signal, so closing by this button also stores the geometry.
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, dialog, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, container, &PageContainer::help);
    layout->addWidget(buttons);

    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is deferred, so the dialog is still whole here and can give its geometry.
    // Base64 lets the bytes be stored as text, matching the decoding above.
    connect(dialog, &QDialog::finished, this, [dialog] {
        if (SettingsObject *global = globalSettings())
            global->setValue(QStringLiteral("DataPackDownloadGeometry"),
                             QString::fromLatin1(dialog->saveGeometry().toBase64()));
    });
    m_prompts.openDialog(dialog);
}
