/*
 * Adds the mod actions to the shared resource page and carries them out. The constructor arranges
 * and connects the toolbar and menu actions; from then on each handler starts with its guards (mod
 * loader, metadata, running game) and stops at the first that fails. Downloads and version changes
 * share one dialog path, which ends in downloadDialogFinished, while an update check builds its
 * own dialog and opens it only when there is something to choose. Dialogs are reached through
 * m_dialogs, so their creation and opening can be swapped. Removal identifies mods by id rather
 * than by row, because the list can change while a question is open.
 */
#include "ui/pages/instance/resources/ModFolderPage.h"

#include "core/AppServices.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/dialogs/export/ExportToModListDialog.h"
#include "ui/dialogs/instance/InstallLoaderDialog.h"
#include "ui/pages/BasePageContainer.h"
#include "ui/resourcedownload/DownloadDialogFactories.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/ResourceUpdateDialog.h"
#include "ui/widgets/InfoFrame.h"
#include "ui/widgets/WideBar.h"
#include "ui/widgets/views/ModListView.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

// The loader and export dialogs live on the stack and run to their end inside the call. The update
// and download dialogs come back as pointers, and the page opens them later through openDialog,
// which returns at once.
ModFolderPage::Dialogs ModFolderPage::Dialogs::desktop()
{
    Dialogs dialogs;
    dialogs.installLoader = [](PackProfile *profile, QWidget *parent) {
        InstallLoaderDialog dialog(profile, QString(), parent);
        return dialog.exec() == QDialog::Accepted;
    };
    dialogs.makeUpdateDialog = [](QWidget *parent, MinecraftInstance *instance, ResourceFolderModel *folder,
                                  QList<Resource::Ptr> candidates, bool includeDeps,
                                  QList<ModPlatform::ModLoaderType> loaders,
                                  QList<ModPlatform::IndexedVersionType> releaseTypes) {
        return new ResourceUpdateDialog(parent, instance, folder, std::move(candidates), includeDeps,
                                        std::move(loaders), std::move(releaseTypes));
    };
    dialogs.openDialog = [](QDialog *dialog) { dialog->open(); };
    dialogs.makeDownloadDialog = [](QWidget *parent, ModFolderModel *mods, MinecraftInstance *instance,
                                    bool versionChange) {
        return ResourceDownload::createModDownloadDialog(parent, mods, instance, versionChange);
    };
    dialogs.exportList = [](QWidget *parent, const QString &instanceName, const QList<Mod *> &mods) {
        ExportToModListDialog dialog(instanceName, mods, parent);
        dialog.exec();
    };
    return dialogs;
}

// The handlers read m_dialogs when they run, not when they are connected, so dialogs set after
// construction are used from the next action on.
ModFolderPage::ModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent)
    : ExternalResourcesPage(instance, model, parent), m_dialogs(Dialogs::desktop())
{
    WideBar *bar = ui.actionsToolbar;

    ui.actionDownloadItem->setText(tr("Download Mods"));
    ui.actionDownloadItem->setToolTip(tr("Download mods from online mod platforms"));
    ui.actionDownloadItem->setEnabled(true);
    bar->placeActionBefore(ui.actionAddItem, ui.actionDownloadItem);
    connect(ui.actionDownloadItem, &QAction::triggered, this, &ModFolderPage::downloadMods);
    // The page can be built without a model, in which case there is no sender to connect.
    if (model)
        connect(model, &ModFolderModel::dataChanged, this, &ModFolderPage::showReadLogo);

    ui.actionUpdateItem->setToolTip(tr("Try to check or update all selected mods (all mods if none are selected)"));
    // The lambda drops the signal's checked flag and lets the default arguments apply: no
    // dependencies and an empty release type list. A member function pointer carries no default
    // arguments, so updateMods cannot be connected directly.
    connect(ui.actionUpdateItem, &QAction::triggered, this, [this] { updateMods(); });
    bar->placeActionBefore(ui.actionAddItem, ui.actionUpdateItem);

    m_updateMenu = new QMenu(this);
    using Types = std::vector<ModPlatform::IndexedVersionType>;
    // Each menu entry keeps its own list of types inside its lambda, since the parameter is gone
    // once addCheck returns. A click passes a copy on, so the entry can be used again.
    const auto addCheck = [this](const QString &text, Types types) {
        connect(m_updateMenu->addAction(text), &QAction::triggered, this,
                [this, types = std::move(types)] { updateMods(false, types); });
    };
    addCheck(tr("Check for Updates"), {});
    addCheck(tr("Check for Updates (Release only)"), {ModPlatform::IndexedVersionType::Release});
    addCheck(tr("Check for Updates (Release and Beta)"),
             {ModPlatform::IndexedVersionType::Release, ModPlatform::IndexedVersionType::Beta});
    addCheck(tr("Check for Updates (Release, Beta and Alpha)"),
             {ModPlatform::IndexedVersionType::Release, ModPlatform::IndexedVersionType::Beta,
              ModPlatform::IndexedVersionType::Alpha});
    m_updateMenu->addAction(ui.actionVerifyItemDependencies);
    // The same update path with includeDeps set and no release types named.
    connect(ui.actionVerifyItemDependencies, &QAction::triggered, this, [this] { updateMods(true); });
    // The setting may change while the page is open (in the global settings dialog).
    ui.actionVerifyItemDependencies->setVisible(!AppServices::boolSetting(QStringLiteral("ModDependenciesDisabled")));
    // Without application services or global settings the visibility set above simply stays as it
    // is.
    if (SettingsObject *settings = AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr) {
        if (const auto setting = settings->findSetting(QStringLiteral("ModDependenciesDisabled"))) {
            connect(setting.get(), &Setting::SettingChanged, this, [this](const Setting &, const QVariant &value) {
                ui.actionVerifyItemDependencies->setVisible(!value.toBool());
            });
            // A reset signal brings only the setting and no value, so the value now in force is
            // read from it.
            connect(setting.get(), &Setting::settingReset, this, [this](const Setting &reset) {
                ui.actionVerifyItemDependencies->setVisible(!reset.currentValue().toBool());
            });
        }
    }
    m_updateMenu->addAction(ui.actionResetItemMetadata);
    connect(ui.actionResetItemMetadata, &QAction::triggered, this, &ModFolderPage::deleteModMetadata);
    ui.actionUpdateItem->setMenu(m_updateMenu);

    ui.actionChangeVersion->setToolTip(tr("Change a mod's version."));
    connect(ui.actionChangeVersion, &QAction::triggered, this, &ModFolderPage::changeModVersion);
    bar->placeActionAfter(ui.actionUpdateItem, ui.actionChangeVersion);

    ui.actionViewHomepage->setToolTip(tr("View the homepages of all selected mods."));

    ui.actionExportMetadata->setToolTip(tr("Export mod's metadata to text."));
    connect(ui.actionExportMetadata, &QAction::triggered, this, &ModFolderPage::exportModMetadata);
    bar->placeActionAfter(ui.actionViewHomepage, ui.actionExportMetadata);

    bar->placeActionAfter(ui.actionViewFolder, ui.actionViewConfigs);
    // Each of these calls uses the action placed before it as its anchor: lock goes after change
    // version, then unlock after lock. Reordering the lines can change the order on the toolbar.
    bar->placeActionAfter(ui.actionChangeVersion, ui.actionLockUpdates);
    bar->placeActionAfter(ui.actionLockUpdates, ui.actionUnlockUpdates);
}

// The downcast is unchecked and relies on the constructor accepting nothing but a ModFolderModel.
// A null model stays null, so callers test the result.
ModFolderModel *ModFolderPage::modModel() const
{
    return static_cast<ModFolderModel *>(model());
}

// Null when there is no instance or it is not a MinecraftInstance; callers must allow for that.
PackProfile *ModFolderPage::packProfile() const
{
    auto *game = qobject_cast<MinecraftInstance *>(instance());
    return game ? game->packProfile() : nullptr;
}

// The view hands over a proxy index, but logoAt counts rows in the model, hence the mapping. If no
// resource belongs to the index, the frame is left as it was.
void ModFolderPage::updateFrame(const QModelIndex &current, const QModelIndex &)
{
    if (const Resource *resource = resourceAtView(current))
        ui.frame->showModInfo(static_cast<const Mod &>(*resource),
                              modModel()->logoAt(proxy()->mapToSource(current).row(), frameLogoSize));
}

void ModFolderPage::showReadLogo(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Changes that do not name the decoration role cannot be a logo arriving, so the frame is not
    // redrawn for them.
    if (!roles.contains(Qt::DecorationRole))
        return;
    // The changed range is in model rows while the view's current index is in proxy rows. With
    // sorting, view row 0 may be model row 5; only after mapping does it match a change covering
    // rows 5 to 5.
    const QModelIndex current = proxy()->mapToSource(ui.treeView->selectionModel()->currentIndex());
    if (current.isValid() && current.row() >= topLeft.row() && current.row() <= bottomRight.row())
        ui.frame->setPreviewImage(modModel()->logoAt(current.row(), frameLogoSize));
}

namespace {

// The ids of the mods at those indexes, one per row.
QStringList modIdsAt(const ModFolderModel &mods, const QModelIndexList &indexes)
{
    QStringList ids;
    // A selection can hold several indexes for one row, one per column. The check lets an id in
    // once, in order of first appearance, so the number of ids can be shown as a number of mods.
    for (const Resource *resource : mods.resourcesAt(indexes)) {
        if (!ids.contains(resource->internalId()))
            ids.append(resource->internalId());
    }
    return ids;
}

// The first-column indexes of the mods of those ids now; the ids no longer listed go to gone.
QModelIndexList modIndexesOf(const ModFolderModel &mods, const QStringList &ids, QStringList &gone)
{
    // The result is good only until the list changes again, so look the mods up right before using
    // it. Missing ids are appended to gone without clearing it, which lets several calls collect
    // into one list.
    QModelIndexList indexes;
    for (const QString &id : ids) {
        const auto &resources = mods.resources();
        const auto found = std::find_if(resources.cbegin(), resources.cend(),
                                        [&id](const Resource::Ptr &resource) { return resource->internalId() == id; });
        if (found == resources.cend())
            gone.append(id);
        else
            indexes.append(mods.index(int(found - resources.cbegin()), 0));
    }
    return indexes;
}

} // namespace

// Deletes straight away when no other mod depends on the chosen ones. Otherwise Yes disables the
// dependents and deletes, No only deletes, and any other answer leaves the folder alone.
void ModFolderPage::removeItems(const QItemSelection &selection)
{
    ModFolderModel *mods = modModel();
    if (!mods)
        return;
    // The folder may be scanned again while a question is open, moving and dropping rows: the
    // mods are known by their ids across each question and found again after it.
    const QStringList chosen = modIdsAt(*mods, selection.indexes());
    if (!confirmWhileRunning(tr("Confirm Delete"), tr("If you remove mods while the game is running it may crash your "
                                                      "game.\nAre you sure you want to do this?")))
        return;
    // Collects the ids that could not be found after either question, for one report at the end.
    QStringList gone;
    const QModelIndexList selected = modIndexesOf(*mods, chosen, gone);
    const QModelIndexList dependentRows = mods->linkedModIndexes(selected);
    if (dependentRows.isEmpty()) {
        mods->deleteResources(selected);
        reportGoneMods(gone);
        return;
    }
    QString details = tr("The following mods depend on the mod(s) you want to remove:");
    for (const Resource *dependent : mods->resourcesAt(dependentRows))
        details += tr("\n- %1 (%2)").arg(dependent->fileinfo().fileName(), dependent->displayName());
    // Taken before the second question for the same reason as the chosen ids: the rows in
    // dependentRows may no longer fit once it is answered.
    const QStringList dependents = modIdsAt(*mods, dependentRows);
    SettingsPrompts::Box box;
    box.icon = QMessageBox::Warning;
    box.title = tr("Confirm Disable");
    box.text = tr("The mods you are trying to delete are required by %1 mods.\nDo you want to disable them?")
                   .arg(dependents.size());
    box.detailedText = details;
    box.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Cancel;
    const QMessageBox::StandardButton answer = m_prompts.ask(this, box);
    // Cancel also skips the report of gone mods, since no mod was touched.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;
    // Looks up every chosen id again, including those already missing after the first question, so
    // an id can enter gone twice.
    const QModelIndexList toDelete = modIndexesOf(*mods, chosen, gone);
    if (answer == QMessageBox::Yes)
        mods->setResourceEnabled(modIndexesOf(*mods, dependents, gone), ToggleMode::DISABLE);
    mods->deleteResources(toDelete);
    reportGoneMods(gone);
}

// Takes the list by value because it is thinned out here.
void ModFolderPage::reportGoneMods(QStringList gone)
{
    // If A vanished during the first question, both lookups added it and gone holds A, A; it is
    // named once. An empty list means no message at all.
    gone.removeDuplicates();
    if (gone.isEmpty())
        return;
    inform(tr("Mods Gone"),
           tr("These mods left %1 while you were asked, so nothing was done to them:\n%2")
               .arg(modModel() ? modModel()->dir().absolutePath() : QString(), gone.join(QLatin1Char('\n'))),
           QMessageBox::Information);
}

// Also true when there is no profile to check, so such an instance is not held up. Any installed
// loader is enough; which one it is plays no part here.
bool ModFolderPage::ensureModLoader()
{
    PackProfile *profile = packProfile();
    if (!profile || profile->installedLoaderFlags())
        return true;
    SettingsPrompts::Box box;
    box.icon = QMessageBox::Question;
    box.title = tr("Missing Mod Loader");
    box.text = tr("You need to install a compatible mod loader before installing mods. Would you like to do so?");
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::Yes;
    if (m_prompts.ask(this, box) != QMessageBox::Yes)
        return false;
    const bool accepted = m_dialogs.installLoader(profile, this);
    // Refreshed before the answer is looked at, so the container is brought up to date even when
    // the dialog was not accepted.
    if (container)
        container->refreshContainer();
    if (!accepted)
        return false;
    // Accepting the dialog does not prove that a loader is there now, so the profile is asked
    // again before the caller goes on.
    if (!profile->installedLoaderFlags()) {
        inform(tr("Error"), tr("No mod loader was installed. Please try again."), QMessageBox::Warning);
        return false;
    }
    return true;
}

void ModFolderPage::deleteModMetadata()
{
    // The %1 is still unfilled here; the text is handed over as a template for the count.
    deleteSelectedMetadata(tr("You are about to remove the metadata for %1 mods.\nAre you sure?"));
}

void ModFolderPage::exportModMetadata()
{
    ModFolderModel *mods = modModel();
    if (!mods)
        return;
    QList<Resource *> chosen = selectedResources();
    // With nothing selected, the whole folder is exported.
    if (chosen.isEmpty())
        chosen = mods->listResources();
    QList<Mod *> list;
    for (Resource *resource : chosen)
        list.append(static_cast<Mod *>(resource));
    // Sorts the local list, so the model keeps its order. The comparison is by character code and
    // therefore case-sensitive: "Zoom" comes before "apple".
    std::sort(list.begin(), list.end(), [](const Mod *a, const Mod *b) { return a->displayName() < b->displayName(); });
    m_dialogs.exportList(this, instance() ? instance()->instanceName() : QString(), list);
}

void ModFolderPage::downloadMods()
{
    if (!ensureModLoader())
        return;
    // Null means an ordinary download rather than a version change.
    openDownloadDialog(nullptr);
}

void ModFolderPage::openDownloadDialog(const std::shared_ptr<Packwiz::V1::Mod> &versionChangeOf)
{
    ModFolderModel *mods = modModel();
    if (!mods)
        return;
    // The dialog is the page's child: it goes with the page.
    auto *dialog = m_dialogs.makeDownloadDialog(this, mods, qobject_cast<MinecraftInstance *>(instance()),
                                                bool(versionChangeOf));
    if (versionChangeOf && !openForVersionChange(dialog, versionChangeOf))
        return;
    // Stored before the dialog opens, because downloadDialogFinished reads the member instead of
    // being given the dialog. A version change that could not be set up has already returned and
    // leaves the member untouched.
    m_downloadDialog = dialog;
    connect(dialog, &QDialog::finished, this, &ModFolderPage::downloadDialogFinished);
    m_dialogs.openDialog(dialog);
}

// A result of 0 is a rejected dialog, which is only disposed of. The guarded pointer turns null if
// the dialog was destroyed, and an accepted result is then reported instead of run.
void ModFolderPage::downloadDialogFinished(int result)
{
    if (result) {
        if (m_downloadDialog) {
            QList<Task::Ptr> tasks;
            for (const auto &task : m_downloadDialog->selectedDownloadTasks())
                tasks.append(task);
            runDownloadTasks(tr("Download Mods"), tasks);
        } else {
            reportDownloadDialogGone();
        }
    }
    // Tested again because the dialog may have gone while the tasks ran. It is deleted later, not
    // at once, as this slot can be running inside the dialog's own finished signal.
    if (m_downloadDialog)
        m_downloadDialog->deleteLater();
}

// Checks the selected mods, or all of them when none are selected. The check reports back through
// checkFinished, so this method returns without waiting for the user's choice of updates.
void ModFolderPage::updateMods(bool includeDeps, std::vector<ModPlatform::IndexedVersionType> releaseTypes)
{
    ModFolderModel *mods = modModel();
    auto *game = qobject_cast<MinecraftInstance *>(instance());
    if (!mods || !ensureModLoader())
        return;
    if (refusedWithoutMetadata(tr("Mod updates are unavailable when metadata is disabled!")))
        return;
    if (!confirmWhileRunning(tr("Confirm Update"),
                             tr("Updating mods while the game is running may cause mod duplication and game "
                                "crashes.\nThe old files may not be deleted as they are in use.\nAre you sure you "
                                "want to do this?")))
        return;
    QList<Resource *> checked = selectedResources();
    // Kept as a flag because checked is filled with the whole list next, after which it no longer
    // tells whether the user had selected anything.
    const bool hadSelection = !checked.isEmpty();
    if (!hadSelection)
        checked = mods->listResources();
    // The selection gives raw pointers, while the dialog needs shared ones that keep the mods
    // alive during the check. Walking the model finds them in model order: with A, B, C listed and
    // C, A selected, the candidates are A, C.
    QList<Resource::Ptr> candidates;
    for (const Resource::Ptr &resource : mods->resources()) {
        if (checked.contains(resource.get()))
            candidates.append(resource);
    }
    PackProfile *profile = packProfile();
    auto *dialog = m_dialogs.makeUpdateDialog(
        this, game, mods, candidates, includeDeps,
        profile ? profile->installedLoaderEntries() : QList<ModPlatform::ModLoaderType>(),
        QList<ModPlatform::IndexedVersionType>(releaseTypes.begin(), releaseTypes.end()));
    // Connected before the check starts, so that a check ending at once is not missed. It ends in
    // one of three ways: aborted, nothing to update, or a dialog to open. The first two never show
    // the dialog and so must dispose of it here.
    connect(dialog, &ResourceUpdateDialog::checkFinished, this, [this, dialog, checked, hadSelection] {
        if (dialog->wasAborted()) {
            dialog->deleteLater();
            return;
        }
        if (dialog->foundNoUpdates()) {
            reportUpToDate(checked, hadSelection, tr("All mods are up-to-date! :)"),
                           tr("All selected mods are up-to-date! :)"), dialog->uncheckedResources());
            dialog->deleteLater();
            return;
        }
        // Only a dialog about to be opened needs this handler. It disposes of the dialog whatever
        // the result, after the chosen tasks have been taken from it.
        connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
            if (result == QDialog::Accepted) {
                QList<Task::Ptr> tasks;
                for (const auto &task : dialog->selectedUpdateTasks())
                    tasks.append(task);
                runDownloadTasks(tr("Download Mods"), tasks);
            }
            dialog->deleteLater();
        });
        m_dialogs.openDialog(dialog);
    });
    dialog->runUpdateCheck();
}

// Works on exactly one mod, and only if it has metadata, since that is what the download dialog is
// given to work from. Any other selection ends without a message.
void ModFolderPage::changeModVersion()
{
    if (!confirmWhileRunning(tr("Confirm Change Version"),
                             tr("Changing version of mods while the game is running may cause mod duplication and "
                                "game crashes.\nThe old files may not be deleted as they are in use.\nAre you sure "
                                "you want to do this?")))
        return;
    if (!ensureModLoader())
        return;
    if (refusedWithoutMetadata(tr("Mod updates are unavailable when metadata is disabled!")))
        return;
    // Read after the questions, so that no resource pointer is held while they are open. The size
    // is tested first, which keeps first() from being called on an empty list.
    const QList<Resource *> selected = selectedResources();
    if (selected.size() != 1 || !selected.first()->metadata())
        return;
    openDownloadDialog(selected.first()->metadata());
}
