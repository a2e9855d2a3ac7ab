// The main window's answers to its actions and to the services it watches.

#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceFolders.h"
#include "minecraft/instances/InstanceList.h"
#include "net/cache/HttpMetaCache.h"
#include "ui/DesktopShell.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindowUi.h"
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
#include <QToolButton>

namespace {

// Shared by double-click and the edit action, so both refuse an instance whose canEdit() is false
// with the same text. MainWindow::tr is spelled out because a free function has no tr of its own,
// and it keeps the text in the window's translation context.
void mainWindowNotEditable(MainWindowDialogs &dialogs, QWidget *parent)
{
    dialogs.showMessage(parent, QMessageBox::Critical, MainWindow::tr("Instance not editable"),
                        MainWindow::tr("This instance is not editable. It may be broken, invalid, or too old. Check "
                                       "logs for details."),
                        MainWindowDialogs::Blocking::No);
}

} // namespace

// Launch and kill are left out because they depend on the instance's state. instanceChanged sets
// them itself after calling this.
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
    // The QPointer turns null by itself when the list destroys the instance, so callers must check
    // for null even if something was selected earlier.
    return m_selectedInstance;
}

// Looks the instance up by the key stored in the index, not by row, so indexes from the view's
// sorted model work without being mapped back. Returns null for an invalid index.
BaseInstance *MainWindow::instanceAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return m_services.instances->findInstance(index.data(InstanceList::InstanceKeyRole).toString());
}

void MainWindow::instanceSelectRequest(const QString &id)
{
    if (id.isEmpty())
        return;
    InstanceList *instances = m_services.instances;
    const int row = instances->indexOfInstance(instances->findInstance(id));
    const QModelIndex index = instances->index(row, 0);
    // When no valid index comes back for the id, the request ends here and the current selection
    // stays as it was.
    if (!index.isValid())
        return;
    // The row was found in the instance list, but the view works on the proxy, where the same
    // instance can sit on a different row. Without the mapping the wrong entry could be selected.
    view->selectionModel()->setCurrentIndex(proxymodel->mapFromSource(index), QItemSelectionModel::ClearAndSelect);
}

void MainWindow::instancesArrived()
{
    // The remembered instance is selected once it is listed, unless another one was picked first.
    if (!view->selectionModel()->currentIndex().isValid())
        instanceSelectRequest(m_services.settings->value(QStringLiteral("SelectedInstance")).toString());
}

// Also called for an instance that is already current, to redraw everything that depends on its
// state. The previous index is ignored; the instance to let go of is taken from
// m_selectedInstance.
void MainWindow::instanceChanged(const QModelIndex &current, const QModelIndex &)
{
    SettingsObject *settings = m_services.settings;
    if (!current.isValid()) {
        // The stored id must be emptied before selectionBad, which finishes by requesting whatever
        // id is still stored. With an empty id that request returns at once and the selection
        // stays empty.
        settings->setValue(QStringLiteral("SelectedInstance"), QString());
        selectionBad();
        return;
    }
    // Dropping the old connections first keeps repeated calls for the same instance from stacking
    // them up: after three refreshes, one status change would otherwise trigger several more.
    if (m_selectedInstance) {
        disconnect(m_selectedInstance, &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
        disconnect(m_selectedInstance, &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    }
    m_selectedInstance = instanceAt(current);
    BaseInstance *instance = m_selectedInstance;
    if (!instance) {
        settings->setValue(QStringLiteral("SelectedInstance"), QString());
        selectionBad();
        return;
    }
    ui->instanceToolBar->setEnabled(true);
    setInstanceActionsEnabled(true);
    ui->actionLaunchInstance->setEnabled(instance->canStartLaunch());
    ui->actionKillInstance->setEnabled(instance->isRunning());
    // Must come after setInstanceActionsEnabled(true), which switches export on regardless; this
    // narrows it to instances that can be exported.
    ui->actionExportInstance->setEnabled(instance->canExport());
    renameButton->setText(instance->instanceName());
    statusLabel->setText(instance->statusText());
    setCurrentInstanceIcon(instance->iconName());
    updateLaunchButton();
    // This id is what instancesArrived and selectionBad read to find the instance again.
    settings->setValue(QStringLiteral("SelectedInstance"), instance->id());
    connect(instance, &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
    connect(instance, &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    updatePlayTimeLabel();
    refreshDashboard();
}

// Puts the window into its state without an instance, then asks for the remembered one. A caller
// that wants the selection to stay empty has to clear the SelectedInstance setting first, as
// instanceChanged does.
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
    // The fallback key is recorded like an instance's own, so an update of the "grass" icon is
    // still drawn while nothing is selected.
    setCurrentInstanceIcon(QStringLiteral("grass"));
    refreshDashboard();
    // After a reload the remembered instance comes back; after a deletion nothing is remembered.
    instanceSelectRequest(m_services.settings->value(QStringLiteral("SelectedInstance")).toString());
}

// Runs the full selection path again for the current index. If there is none, that path clears the
// remembered id and falls back to selectionBad.
void MainWindow::refreshCurrentInstance()
{
    instanceChanged(view->selectionModel()->currentIndex(), {});
    refreshDashboard();
}

void MainWindow::instanceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QModelIndex current = view->selectionModel()->currentIndex();
    // Only a change that covers the current entry matters: with rows 2 to 5 changed, current row 3
    // is refreshed and row 7 is not. Without a current entry the row is -1, which no range
    // contains.
    if (QItemSelection(topLeft, bottomRight).contains(current))
        instanceChanged(current, current);
}

void MainWindow::setCurrentInstanceIcon(const QString &key)
{
    // Kept so that iconUpdated can tell whether a changed icon is the one on display.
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

void MainWindow::renameSelectedInstance(const QString &oldName, const QString &newName)
{
    if (!m_selectedInstance)
        return;
    InstanceList &instances = *m_services.instances;
    const QString newRoot =
        InstanceFolders::askInstanceFolderRename(*m_selectedInstance, instances, oldName, newName);
    // An empty path means there is no new folder to follow, so groups, list and selection are left
    // alone.
    if (newRoot.isEmpty())
        return;
    // Both ids are plain folder names: a root ending in "packs/Old" gives "Old". The old one and
    // its group are read before the reload, while the selected instance is still at hand.
    const QString oldId = QFileInfo(m_selectedInstance->instanceRoot()).fileName();
    const QString newId = QFileInfo(newRoot).fileName();
    const QString group = instances.groupNameOf(oldId);
    // The group is recorded under the folder's name: it moves with the folder.
    const bool moveGroup = !group.isEmpty() && oldId != newId;
    // Example: "Old" in group "Modded" becomes "New". The entry for "Old" is emptied, the list is
    // reloaded so that "New" can be found and selected, and only then is "New" put into "Modded".
    // If the folder name is unchanged, the group is not touched.
    if (moveGroup)
        instances.assignGroup(oldId, QString());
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
    // launchInstance checks again whether a launch may start, so an action that is still enabled
    // by an outdated state does nothing.
    if (m_selectedInstance)
        launchInstance(m_selectedInstance);
}

void MainWindow::on_actionKillInstance_triggered()
{
    // The running state is asked again here, since the game may have ended after the action was
    // enabled.
    if (m_selectedInstance && m_selectedInstance->isRunning())
        m_services.host->killInstance(m_selectedInstance);
}

void MainWindow::instanceActivated(const QModelIndex &index)
{
    BaseInstance *instance = instanceAt(index);
    if (!instance)
        return;
    // Double-click launches unless the setting says otherwise. It acts on the instance under the
    // index, not on m_selectedInstance.
    if (!readBoolSetting(QStringLiteral("EditInstanceOnDoubleClick"), false)) {
        launchInstance(instance);
        return;
    }
    if (instance->canEdit())
        m_services.host->showInstanceWindow(instance, QString());
    else
        mainWindowNotEditable(*m_services.dialogs, this);
}

void MainWindow::on_actionEditInstance_triggered()
{
    if (!m_selectedInstance)
        return;
    if (!m_selectedInstance->canEdit()) {
        mainWindowNotEditable(*m_services.dialogs, this);
        return;
    }
    // The shell's method is found by its name at run time, so renaming it there breaks this call
    // without a compile error. DirectConnection runs it before this slot returns.
    if (shell)
        QMetaObject::invokeMethod(shell, "editInstanceRequested", Qt::DirectConnection);
    else
        m_services.host->showInstanceWindow(m_selectedInstance, QString());
}

void MainWindow::on_actionRenameInstance_triggered()
{
    // Only opens the grid's in-place editor on the current entry; nothing is renamed by this slot.
    if (m_selectedInstance)
        view->edit(view->selectionModel()->currentIndex());
}

// Help, links and settings

void MainWindow::openBuildUrl(const QString &url)
{
    // Tolerant parsing accepts small mistakes in the address, for example a space, which becomes
    // %20.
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

void MainWindow::on_actionManageSkins_triggered()
{
    if (!m_services.accounts)
        return;
    const MinecraftAccount::Ptr account = m_services.accounts->defaultAccount();
    // Nothing opens unless the default account is a Microsoft one that is not active at the
    // moment; an offline default account is passed over silently.
    if (account && account->accountType() == AccountType::MSA && !account->isActive())
        m_services.dialogs->showSkinManager(this, account);
}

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
    // Reached after a failed clear too, as the warning does not return, so the cache's index is
    // saved in either case.
    m_services.metacache->SaveNow();
}
