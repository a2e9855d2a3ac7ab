/*
 * Adds the platform actions to a resource folder page and runs the flows behind them. Its dialogs
 * are opened without waiting, so a flow goes on in a connected lambda or slot when its dialog
 * ends. Downloading and changing a version share m_downloadDialog: openDownloadDialog() stores it,
 * and finishDownload() reads the picks from it and deletes it. A page calls setupPackActions() in
 * its constructor; before that m_dialogFinished is empty and no action is placed.
 */
#include "ui/pages/instance/resources/ExternalPackPage.h"

#include "minecraft/MinecraftInstance.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/ResourceUpdateDialog.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QMenu>

void ExternalPackPage::placePackActions()
{
    WideBar *bar = ui.actionsToolbar;
    ui.actionDownloadItem->setEnabled(true);
    // Each call puts its action directly in front of Add File, so the second lands behind the
    // first: Download, Update, Add. The placements after Update further down then give Download,
    // Update, Change Version, Lock, Unlock, Add.
    bar->placeActionBefore(ui.actionAddItem, ui.actionDownloadItem);
    bar->placeActionBefore(ui.actionAddItem, ui.actionUpdateItem);

    m_updateMenu = new QMenu(this);
    // Repeats the update as an entry of its own button's menu. setupPackActions() connects this
    // entry, so it has to exist when this method returns.
    m_updateMenuEntry = m_updateMenu->addAction(ui.actionUpdateItem->text());
    m_updateMenu->addAction(ui.actionResetItemMetadata);
    ui.actionUpdateItem->setMenu(m_updateMenu);

    bar->placeActionAfter(ui.actionUpdateItem, ui.actionChangeVersion);
    bar->placeActionAfter(ui.actionChangeVersion, ui.actionLockUpdates);
    bar->placeActionAfter(ui.actionLockUpdates, ui.actionUnlockUpdates);
    applyPackTexts();
}

void ExternalPackPage::applyPackTexts()
{
    const Texts texts = packTexts();
    ui.actionDownloadItem->setText(tr("Download Packs"));
    ui.actionDownloadItem->setToolTip(texts.downloadToolTip);
    ui.actionUpdateItem->setToolTip(texts.updateToolTip);
    ui.actionChangeVersion->setToolTip(texts.changeVersionToolTip);
    if (!texts.homepageToolTip.isEmpty())
        ui.actionViewHomepage->setToolTip(texts.homepageToolTip);
}

void ExternalPackPage::retranslate()
{
    ExternalResourcesPage::retranslate();
    // Only pages whose actions are placed have texts of their own to restore.
    if (!m_updateMenu)
        return;
    applyPackTexts();
    // The entry is a separate action that took a copy of the text, so it does not follow a change
    // of language by itself.
    m_updateMenuEntry->setText(ui.actionUpdateItem->text());
}

void ExternalPackPage::deletePackMetadata()
{
    deleteSelectedMetadata(packTexts().metadataQuestion);
}

void ExternalPackPage::updatePacks(const QString &taskName, const QList<ModPlatform::ModLoaderType> &loaders)
{
    const Texts texts = packTexts();
    if (refusedWithoutMetadata(texts.metadataRefusal))
        return;
    if (!confirmWhileRunning(tr("Confirm Update"), texts.runningUpdateQuestion))
        return;
    if (!model())
        return;
    const QList<Resource *> selected = selectedResources();
    // Kept for the end of the check, when the selection may be another one: it decides which of
    // the two up-to-date messages fits.
    const bool hadSelection = !selected.isEmpty();
    // The dialog keeps what it checks alive, whatever a rescan does meanwhile.
    QList<Resource::Ptr> candidates;
    for (const Resource::Ptr &resource : model()->resources())
        if (!hadSelection || selected.contains(resource.get()))
            candidates.append(resource);

    auto *dialog = new ResourceUpdateDialog(this, qobject_cast<MinecraftInstance *>(instance()), model(),
                                            candidates, false, loaders, {});
    // The check ends in one of three ways: aborted, nothing found, or the dialog is opened for a
    // choice. The first two delete the dialog at once through deleteLater(), since it is still
    // emitting this signal; the third leaves that to its end. The captured candidates keep the
    // resources alive for the report.
    connect(dialog, &ResourceUpdateDialog::checkFinished, this,
            [this, dialog, candidates, hadSelection, taskName, texts] {
                if (dialog->wasAborted()) {
                    dialog->deleteLater();
                    return;
                }
                if (dialog->foundNoUpdates()) {
                    QList<Resource *> checked;
                    for (const Resource::Ptr &resource : candidates)
                        checked.append(resource.get());
                    reportUpToDate(checked, hadSelection, texts.allUpToDate, texts.selectedUpToDate,
                                   dialog->uncheckedResources());
                    dialog->deleteLater();
                    return;
                }
                connect(dialog, &QDialog::finished, this, [this, dialog, taskName](int result) {
                    if (result == QDialog::Accepted) {
                        QList<Task::Ptr> tasks;
                        for (const ResourceDownloadTask::Ptr &task : dialog->selectedUpdateTasks())
                            tasks.append(task);
                        runDownloadTasks(taskName, tasks);
                    }
                    dialog->deleteLater();
                });
                dialog->open();
            });
    dialog->runUpdateCheck();
}

ExternalPackPage::~ExternalPackPage()
{
    if (!m_downloadDialog)
        return;
    // Comes before close(), which makes the dialog emit finished: that would call the page's slot
    // through m_dialogFinished when the derived part of the page is already destroyed.
    disconnect(m_downloadDialog, nullptr, this, nullptr);
    m_downloadDialog->close();
}

void ExternalPackPage::downloadPacks(DownloadDialogFactory factory)
{
    if (!model())
        return;
    openDownloadDialog(factory(this, model(), qobject_cast<MinecraftInstance *>(instance()), false));
}

void ExternalPackPage::openDownloadDialog(ResourceDownload::ResourceDownloadDialog *dialog)
{
    // An earlier dialog still open is forgotten here; its own end still deletes it.
    m_downloadDialog = dialog;
    connect(dialog, &QDialog::finished, this, [this](int result) { m_dialogFinished(result); });
    dialog->open();
}

void ExternalPackPage::finishDownload(int result, const QString &taskName)
{
    // This copy turns null if the dialog is destroyed while the tasks run, which is why it is
    // tested again before deleteLater().
    const QPointer<ResourceDownload::ResourceDownloadDialog> dialog = m_downloadDialog;
    if (result) {
        QList<Task::Ptr> tasks;
        if (dialog) {
            for (const ResourceDownloadTask::Ptr &task : dialog->selectedDownloadTasks())
                tasks.append(task);
            runDownloadTasks(taskName, tasks);
        } else {
            // The dialog was accepted, but its picks went with it, so there is nothing left to
            // download.
            reportDownloadDialogGone();
        }
    }
    if (dialog)
        dialog->deleteLater();
}

void ExternalPackPage::changePackVersion(DownloadDialogFactory factory)
{
    if (refusedWithoutMetadata(packTexts().metadataRefusal))
        return;
    const QModelIndexList rows = selectedRows();
    // A version is changed for one pack at a time: no selected row, or two, end here.
    if (!model() || rows.size() != 1)
        return;
    const std::shared_ptr<Packwiz::V1::Mod> metadata = model()->resourceAtRow(rows.first().row()).metadata();
    if (!metadata)
        return;
    // The dialog is made for a version change, so it waits to be pointed at a project.
    // openForVersionChange() does that with the pack's metadata, and only when it reports success
    // is the dialog opened.
    auto *dialog = factory(this, model(), qobject_cast<MinecraftInstance *>(instance()), true);
    if (openForVersionChange(dialog, metadata))
        openDownloadDialog(dialog);
}
