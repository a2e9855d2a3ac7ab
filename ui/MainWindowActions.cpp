// The main window's answers to its actions and to the services it watches.

#include "ui/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceFolders.h"
#include "minecraft/instances/InstanceList.h"
#include "net/HttpMetaCache.h"
#include "net/NewsChecker.h"
#include "ui/DesktopShell.h"
#include "ui/MainWindowDialogs.h"
#include "ui/MainWindowHost.h"
#include "ui/MainWindowUi.h"
#include "ui/icons/IconList.h"
#include "ui/instanceview/InstanceProxyModel.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/shell/VeltraneShellWidget.h"
#include "ui/widgets/LabeledToolButton.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

// Commands whose windows are built elsewhere; until they are, the user is told so in the log.
void mainWindowNotAvailable(const char *what)
{
    qWarning() << what << "is not available in this build";
}

// The box does not block, so the caller carries on while it is still open; both callers have
// nothing left to do after it.
void mainWindowNotEditable(MainWindowDialogs &dialogs, QWidget *parent)
{
    dialogs.showMessage(parent, QMessageBox::Critical, MainWindow::tr("Instance not editable"),
                        MainWindow::tr("This instance is not editable. It may be broken, invalid, or too old. Check "
                                       "logs for details."),
                        MainWindowDialogs::Blocking::No);
}

} // namespace

void MainWindow::checkInstallLocation()
{
}

// Keeps the flag that isUpdateActionEnabled() reports and the action itself in step.
void MainWindow::setUpdateActionEnabled(bool enabled)
{
    m_updateActionEnabled = enabled;
    ui->actionCheckUpdate->setEnabled(enabled);
}

// Switches the actions that need a selected instance. Launch and Kill are not among them, because
// they depend on the instance's running state; instanceChanged() sets those one by one.
void MainWindow::setInstanceActionsEnabled(bool enabled)
{
    for (QAction *action : {ui->actionEditInstance, ui->actionChangeInstGroup, ui->actionViewSelectedInstFolder,
                            ui->actionExportInstance, ui->actionDeleteInstance, ui->actionCopyInstance,
                            ui->actionCreateInstanceShortcut})
        action->setEnabled(enabled);
}

// Selection

BaseInstance *MainWindow::selectedInstance() const
{
    return m_selectedInstance;
}

// Finds the instance by the key stored in the index, not by row number, so an index of the view's
// proxy model works without being mapped back first. An invalid index gives null.
BaseInstance *MainWindow::instanceAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return m_services.instances->findInstance(index.data(InstanceList::InstanceKeyRole).toString());
}

// Makes the instance with this id the view's current one. An empty id, or one that leads to no row
// of the list, leaves the selection as it is.
void MainWindow::instanceSelectRequest(const QString &id)
{
    if (id.isEmpty())
        return;
    InstanceList *instances = m_services.instances;
    const int row = instances->indexOfInstance(instances->findInstance(id));
    const QModelIndex index = instances->index(row, 0);
    if (!index.isValid())
        return;
    // The row was found in the instance list itself, but the view works on the proxy, where the
    // same instance can sit at another row; hence the mapping.
    view->selectionModel()->setCurrentIndex(proxymodel->mapFromSource(index), QItemSelectionModel::ClearAndSelect);
}

// Takes over the instance at the current index: moves the signal connections to it, fills the tool
// bar and status text from it, and remembers its id. It also serves as the refresh for an
// unchanged selection, so it must stay harmless when called again for the same instance. The
// previous index is not used.
void MainWindow::instanceChanged(const QModelIndex &current, const QModelIndex &)
{
    SettingsObject *settings = m_services.settings;
    if (!current.isValid()) {
        // The remembered id has to be cleared before selectionBad(), which ends by selecting
        // whatever is remembered; left in place, it would ask for the old instance again.
        settings->setValue(QStringLiteral("SelectedInstance"), QString());
        selectionBad();
        return;
    }
    // Connections are dropped even when the same instance is selected again. Otherwise each
    // refresh would add another set: one status change would leave two connections, the next
    // change would refresh twice and leave four, and so on.
    if (m_selectedInstance) {
        disconnect(m_selectedInstance, &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
        disconnect(m_selectedInstance, &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    }
    m_selectedInstance = instanceAt(current);
    BaseInstance *instance = m_selectedInstance;
    // The index was valid but its key matches no instance; this is handled like an empty
    // selection.
    if (!instance) {
        settings->setValue(QStringLiteral("SelectedInstance"), QString());
        selectionBad();
        return;
    }
    ui->instanceToolBar->setEnabled(true);
    setInstanceActionsEnabled(true);
    ui->actionLaunchInstance->setEnabled(instance->canStartLaunch());
    ui->actionKillInstance->setEnabled(instance->isRunning());
    // Has to follow setInstanceActionsEnabled(true), which switches export on whether or not this
    // instance can be exported.
    ui->actionExportInstance->setEnabled(instance->canExport());
    renameButton->setText(instance->instanceName());
    statusLabel->setText(instance->statusText());
    setCurrentInstanceIcon(instance->iconName());
    updateLaunchButton();
    // Remembered so that selectionBad() can find the instance again.
    settings->setValue(QStringLiteral("SelectedInstance"), instance->id());
    connect(instance, &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
    connect(instance, &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    refreshDashboard();
}

// Puts the window into its state without an instance: tool bar off, neutral texts and the
// placeholder icon. The attempt to reselect must stay last, since the lines before it would
// overwrite the name, icon and status of an instance that comes back.
void MainWindow::selectionBad()
{
    if (m_selectedInstance) {
        disconnect(m_selectedInstance, &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
        disconnect(m_selectedInstance, &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    }
    m_selectedInstance = nullptr;
    statusLabel->setText(tr("No instance selected"));
    statusBar()->clearMessage();
    ui->instanceToolBar->setEnabled(false);
    setInstanceActionsEnabled(false);
    updateLaunchButton();
    renameButton->setText(tr("Rename Instance"));
    setCurrentInstanceIcon(QStringLiteral("grass"));
    refreshDashboard();
    // After a reload the remembered instance comes back; after a deletion nothing is remembered.
    instanceSelectRequest(m_services.settings->value(QStringLiteral("SelectedInstance")).toString());
}

// Runs when the selected instance starts, stops or changes its profiler. It goes through the whole
// of instanceChanged(), so the buttons are worked out in one place only.
void MainWindow::refreshCurrentInstance()
{
    instanceChanged(view->selectionModel()->currentIndex(), {});
    refreshDashboard();
}

// Refreshes only if the changed range covers the current index: with row 3 current, a change of
// rows 2 to 4 refreshes and a change of rows 5 to 6 does not. The range must come from the view's
// own model, because indexes of another model never match the current one.
void MainWindow::instanceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (QItemSelection(topLeft, bottomRight).contains(current))
        instanceChanged(current, current);
}

// Records the key along with showing the icon, so that iconUpdated() can tell whether a changed
// icon is the one on display. This holds for the placeholder as well.
void MainWindow::setCurrentInstanceIcon(const QString &key)
{
    currentInstIconKey = key;
    const QIcon icon = m_services.icons->iconFor(key);
    ui->actionChangeInstIcon->setIcon(icon);
    changeIconButton->setIcon(icon);
}

void MainWindow::iconUpdated(const QString &key)
{
    if (key == currentInstIconKey)
        setCurrentInstanceIcon(key);
}

void MainWindow::refreshInstances()
{
    m_services.instances->reloadInstances();
}

// Carries a changed instance name over to the instance's folder, then finds the instance again
// under its new id. The id is the folder's name, so a renamed folder means a new id, a reload of
// the list and a new selection.
void MainWindow::renameSelectedInstance(const QString &oldName, const QString &newName)
{
    if (!m_selectedInstance)
        return;
    InstanceList &instances = *m_services.instances;
    const QString newRoot =
        InstanceFolders::askInstanceFolderRename(*m_selectedInstance, instances, oldName, newName);
    // No new folder came back, so the ids, the group and the selection stay valid.
    if (newRoot.isEmpty())
        return;
    const QString oldId = QFileInfo(m_selectedInstance->instanceRoot()).fileName();
    const QString newId = QFileInfo(newRoot).fileName();
    // Read before the old assignment is cleared below; afterwards the name of the group would be
    // lost.
    const QString group = instances.groupNameOf(oldId);
    // The group is recorded under the folder's name: it moves with the folder.
    const bool moveGroup = !group.isEmpty() && oldId != newId;
    // For a folder "Foo" in group "Mods" renamed to "Bar", Foo's entry is cleared, the list is
    // reloaded, Bar is selected, and then Bar is put into Mods. If the folder keeps its name, the
    // group entry is left alone.
    if (moveGroup)
        instances.assignGroup(oldId, QString());
    // Must come before the selection: the new id can only be found once the list has read the
    // renamed folder.
    instances.reloadInstances();
    instanceSelectRequest(newId);
    if (moveGroup)
        instances.assignGroup(newId, group);
}

// Launch, kill, activation, edit

void MainWindow::launchInstance(BaseInstance *instance)
{
    // Before anything else: a running instance, or one whose launch is being prepared, is never
    // prepared a second time (a managed one would get its files replaced under the game).
    if (!instance->canStartLaunch() || instance->isBusy())
        return;
    // The application prepares a managed client's files inside the launch it starts.
    m_services.host->launchInstance(instance);
}

void MainWindow::on_actionLaunchInstance_triggered()
{
    if (m_selectedInstance)
        launchInstance(m_selectedInstance);
}

void MainWindow::on_actionKillInstance_triggered()
{
    // The running state is asked again here, because the enabled state of the action dates from
    // the last refresh.
    if (m_selectedInstance && m_selectedInstance->isRunning())
        m_services.host->killInstance(m_selectedInstance);
}

// Activating an instance launches it unless EditInstanceOnDoubleClick is set, in which case its
// window opens. It works on the activated index rather than on the selection.
void MainWindow::instanceActivated(const QModelIndex &index)
{
    BaseInstance *instance = instanceAt(index);
    if (!instance)
        return;
    if (!readBoolSetting(QStringLiteral("EditInstanceOnDoubleClick"), false)) {
        launchInstance(instance);
        return;
    }
    if (instance->canEdit())
        m_services.host->showInstanceWindow(instance, QString());
    else
        mainWindowNotEditable(*m_services.dialogs, this);
}

// With the dashboard present the request goes to it; without it the instance gets its own window.
// Instances that cannot be edited are turned away before either.
void MainWindow::on_actionEditInstance_triggered()
{
    if (!m_selectedInstance)
        return;
    if (!m_selectedInstance->canEdit()) {
        mainWindowNotEditable(*m_services.dialogs, this);
        return;
    }
    // The method is called by name, so a rename in the shell is not caught when compiling: the
    // call would fail at run time. DirectConnection runs it before this function returns.
    if (shell)
        QMetaObject::invokeMethod(shell, "editInstanceRequested", Qt::DirectConnection);
    else
        m_services.host->showInstanceWindow(m_selectedInstance, QString());
}

void MainWindow::on_actionRenameInstance_triggered()
{
    // Starts the view's in-place editor on the current item; nothing is renamed at this point.
    if (m_selectedInstance)
        view->edit(view->selectionModel()->currentIndex());
}

void MainWindow::on_actionViewSelectedInstFolder_triggered()
{
    if (m_selectedInstance)
        DesktopShell::openLocalPath(QFileInfo(m_selectedInstance->instanceRoot()), true);
}

// Icons, groups, exports and shortcuts

void MainWindow::on_actionChangeInstGroup_triggered()
{
    mainWindowNotAvailable("Changing an instance's group");
}

void MainWindow::on_actionChangeInstIcon_triggered()
{
    mainWindowNotAvailable("Changing an instance's icon");
}

void MainWindow::deleteGroup(const QString &)
{
    mainWindowNotAvailable("Deleting a group");
}

void MainWindow::renameGroup(const QString &)
{
    mainWindowNotAvailable("Renaming a group");
}

void MainWindow::on_actionExportInstance_triggered()
{
    // The plain export command is the zip export.
    on_actionExportInstanceZip_triggered();
}

void MainWindow::on_actionExportInstanceZip_triggered()
{
    mainWindowNotAvailable("Exporting an instance");
}

void MainWindow::on_actionExportInstanceMrPack_triggered()
{
    mainWindowNotAvailable("Exporting a Modrinth pack");
}

void MainWindow::on_actionExportInstanceFlamePack_triggered()
{
    mainWindowNotAvailable("Exporting a CurseForge pack");
}

void MainWindow::on_actionCreateInstanceShortcut_triggered()
{
    mainWindowNotAvailable("Creating a shortcut");
}

void MainWindow::showInstanceContextMenu(const QPoint &)
{
}

void MainWindow::updateLaunchButton()
{
}

void MainWindow::updateThemeMenu()
{
}

// Folders

void MainWindow::openSharedFolder(const QString &settingId, const QString &fallback)
{
    // A registered setting wins over the fallback; an empty id, or one the settings do not know,
    // keeps the fallback. With the current folder at /data, "mods" opens /data/mods, while an
    // absolute path from a setting is opened unchanged.
    QString folder = fallback;
    if (!settingId.isEmpty() && m_services.settings->findSetting(settingId))
        folder = m_services.settings->value(settingId).toString();
    // Relative folders live in the data folder, which is the current one.
    DesktopShell::openLocalPath(QFileInfo(QDir::current().absoluteFilePath(folder)), true);
}

void MainWindow::on_actionViewLauncherRootFolder_triggered()
{
    // The dot stands for the current folder, which is the data folder itself.
    openSharedFolder({}, QStringLiteral("."));
}

void MainWindow::on_actionViewInstanceFolder_triggered()
{
    openSharedFolder(QStringLiteral("InstanceDir"), QStringLiteral("instances"));
}

void MainWindow::on_actionViewCentralModsFolder_triggered()
{
    openSharedFolder(QStringLiteral("CentralModsDir"), QStringLiteral("mods"));
}

void MainWindow::on_actionViewIconThemeFolder_triggered()
{
    openSharedFolder({}, QStringLiteral("iconthemes"));
}

void MainWindow::on_actionViewWidgetThemeFolder_triggered()
{
    openSharedFolder({}, QStringLiteral("themes"));
}

void MainWindow::on_actionViewCatPackFolder_triggered()
{
    openSharedFolder({}, QStringLiteral("catpacks"));
}

void MainWindow::on_actionViewIconsFolder_triggered()
{
    openSharedFolder(QStringLiteral("IconsDir"), QStringLiteral("icons"));
}

void MainWindow::on_actionViewLogsFolder_triggered()
{
    openSharedFolder({}, QStringLiteral("logs"));
}

void MainWindow::on_actionViewJavaFolder_triggered()
{
    openSharedFolder(QStringLiteral("JavaDir"), QStringLiteral("java"));
}

void MainWindow::on_actionViewSkinsFolder_triggered()
{
    openSharedFolder(QStringLiteral("SkinsDir"), QStringLiteral("skins"));
}

// Help, links and settings

void MainWindow::openBuildUrl(const QString &url)
{
    // Tolerant parsing repairs small mistakes in the address, such as a space, which becomes %20.
    DesktopShell::openWebUrl(QUrl(url, QUrl::TolerantMode));
}

void MainWindow::on_actionAbout_triggered()
{
    m_services.dialogs->showAbout(this);
}

void MainWindow::on_actionREDDIT_triggered()
{
    openBuildUrl(BuildInfo::current().subredditUrl);
}

void MainWindow::on_actionMATRIX_triggered()
{
    openBuildUrl(BuildInfo::current().matrixUrl);
}

void MainWindow::on_actionDISCORD_triggered()
{
    openBuildUrl(BuildInfo::current().discordUrl);
}

void MainWindow::on_actionReportBug_triggered()
{
    openBuildUrl(BuildInfo::current().bugTrackerUrl);
}

void MainWindow::on_actionOpenWiki_triggered()
{
    openBuildUrl(BuildInfo::current().wikiUrl);
}

void MainWindow::on_actionSettings_triggered()
{
    // The same choice as for editing: the dashboard shows the settings if there is one, otherwise
    // the settings window opens on the named page.
    if (shell)
        QMetaObject::invokeMethod(shell, "openSettingsPageRequested", Qt::DirectConnection);
    else
        m_services.host->showGlobalSettings(this, QStringLiteral("global-settings"));
}

void MainWindow::on_actionManageAccounts_triggered()
{
    if (shell)
        QMetaObject::invokeMethod(shell, "openProfilesRequested", Qt::DirectConnection);
    else
        m_services.host->showGlobalSettings(this, QStringLiteral("accounts"));
}

// Opens the skin manager only for a default account of type MSA that is not active at the moment.
// In any other case, a missing account list included, the command does nothing.
void MainWindow::on_actionManageSkins_triggered()
{
    if (!m_services.accounts)
        return;
    const MinecraftAccount::Ptr account = m_services.accounts->defaultAccount();
    if (account && account->accountType() == AccountType::MSA && !account->isActive())
        m_services.dialogs->showSkinManager(this, account);
}

// Empties the metadata cache and writes its state out at once. A failure is reported with the
// manual way to do the same.
void MainWindow::on_actionClearMetadata_triggered()
{
    if (!m_services.metacache)
        return;
    if (!m_services.metacache->dropEntries()) {
        m_services.dialogs->showWarning(
            this, tr("Error"),
            tr("Metadata cache clear Failed!\nTo clear the metadata cache manually, press Folders -> View "
               "Launcher Root Folder, and after closing the launcher delete the folder named \"meta\"\n"));
    }
    // Runs after a failed clearing too. The warning box does not block, so the save does not wait
    // for the user to close it.
    m_services.metacache->SaveNow();
}

void MainWindow::checkForUpdates()
{
    mainWindowNotAvailable("Checking for updates");
}

// Settings may have changed what these parts show, so they are brought up to date once the
// settings window is gone.
void MainWindow::globalSettingsClosed()
{
    updateMainToolBar();
    updateLaunchButton();
    updateThemeMenu();
}

// News, cats and accounts

void MainWindow::updateNewsLabel()
{
    // Returns before the dashboard is touched, so it keeps its earlier news while new entries
    // load.
    if (newsChecker && newsChecker->isLoading()) {
        newsLabel->setText(tr("Loading news..."));
        newsLabel->setEnabled(false);
        return;
    }
    // Having no news checker counts as having no entries, so both cases end in the same disabled
    // label.
    const QList<NewsEntry::Ptr> entries = newsChecker ? newsChecker->entries() : QList<NewsEntry::Ptr>{};
    if (entries.isEmpty()) {
        newsLabel->setText(tr("No news available."));
        newsLabel->setEnabled(false);
        shell->setNews(QString(), QString());
        return;
    }
    // Only the first entry of the feed is shown, here and on the dashboard.
    newsLabel->setText(entries.first()->title);
    newsLabel->setEnabled(true);
    // The feed's content is HTML from outside: the dashboard gets its text only.
    shell->setNews(entries.first()->title, QTextDocumentFragment::fromHtml(entries.first()->content).toPlainText());
}

void MainWindow::on_actionMoreNews_triggered()
{
    mainWindowNotAvailable("The news window");
}

void MainWindow::newsButtonClicked()
{
    mainWindowNotAvailable("The news window");
}

void MainWindow::onCatToggled(bool)
{
}

void MainWindow::onCatChanged(int)
{
}

// Brings the accounts menu, the accounts button and the dashboard in line with the default
// account. Without an account list or a default account, the button goes back to its general text
// and the dashboard's name is emptied.
void MainWindow::defaultAccountChanged()
{
    repopulateAccountsMenu();
    const MinecraftAccount::Ptr account = m_services.accounts ? m_services.accounts->defaultAccount() : nullptr;
    if (!account) {
        ui->actionAccountsButton->setText(tr("Accounts"));
        shell->setAccount(QString(), QPixmap());
        return;
    }
    const QString label = account->labelWithStatus();
    // An account labelled "Alex" that is in use appears as "Alex (in use)". The text is looked up
    // in the QObject translation context; plain tr() would search under MainWindow and miss
    // existing translations.
    ui->actionAccountsButton->setText(account->isInUse() ? QObject::tr("%1 (in use)").arg(label) : label);
    // The dashboard gets the bare profile name, without the status that the button's label
    // carries.
    shell->setAccount(account->profileName(), QPixmap());
}

void MainWindow::changeActiveAccount()
{
    mainWindowNotAvailable("Switching the account");
}

// Builds the menu anew each time. clear() deletes actions that belong to the menu itself, so the
// ones added back here must be owned elsewhere.
void MainWindow::repopulateAccountsMenu()
{
    QMenu *menu = ui->accountsMenu;
    menu->clear();
    const bool hasAccounts = m_services.accounts && m_services.accounts->rowCount() > 0;
    if (!hasAccounts) {
        // Only a line of information, so it cannot be clicked.
        ui->actionNoAccountsAdded->setEnabled(false);
        menu->addAction(ui->actionNoAccountsAdded);
    }
    menu->addSeparator();
    menu->addAction(ui->actionManageAccounts);
}
