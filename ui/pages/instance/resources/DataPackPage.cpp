/*
 * Gives ExternalPackPage what it needs to handle data packs: the words, the dialog factory and the
 * loader type of updates. The constructor registers this page's slots through setupPackActions(),
 * and each of those slots only calls the matching flow of the base.
 */
#include "ui/pages/instance/resources/DataPackPage.h"

#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "ui/resourcedownload/DownloadDialogFactories.h"
#include "ui/widgets/InfoFrame.h"

DataPackPage::DataPackPage(BaseInstance *instance, DataPackFolderModel *model, QWidget *parent)
    : ExternalPackPage(instance, model, parent)
{
    // Has to be called from this constructor and not from the base's: it ends in packTexts(),
    // which is pure virtual there and can only be answered once this class is being constructed.
    setupPackActions(this, &DataPackPage::downloadDataPacks, &DataPackPage::downloadDialogFinished,
                     &DataPackPage::updateDataPacks, &DataPackPage::deleteDataPackMetadata,
                     &DataPackPage::changeDataPackVersion);
}

ExternalPackPage::Texts DataPackPage::packTexts() const
{
    Texts texts;
    texts.downloadToolTip = tr("Download data packs from online mod platforms");
    texts.updateToolTip =
        tr("Try to check or update all selected data packs (all data packs if none are selected)");
    texts.changeVersionToolTip = tr("Change a data pack's version.");
    texts.metadataRefusal = tr("Data pack updates are unavailable when metadata is disabled!");
    texts.runningUpdateQuestion =
        tr("Updating data packs while the game is running may cause pack duplication "
           "and game crashes.\nThe old files may not be deleted as they are in use.\nAre "
           "you sure you want to do this?");
    texts.allUpToDate = tr("All data packs are up-to-date! :)");
    texts.selectedUpToDate = tr("All selected data packs are up-to-date! :)");
    texts.metadataQuestion = tr("You are about to remove the metadata for %1 data packs.\nAre you sure?");
    return texts;
}

void DataPackPage::updateFrame(const QModelIndex &current, const QModelIndex &)
{
    // The cast gives null for a row that maps to no resource as well as for a resource of another
    // type; the frame then keeps what it shows.
    if (auto *pack = dynamic_cast<DataPack *>(resourceAtView(current)))
        ui.frame->showDataPackInfo(*pack);
}

void DataPackPage::downloadDataPacks()
{
    downloadPacks(&ResourceDownload::createDataPackDownloadDialog);
}

void DataPackPage::downloadDialogFinished(int result)
{
    finishDownload(result, tr("Download Data Packs"));
}

void DataPackPage::updateDataPacks()
{
    // Limits the check to versions published for the data pack loader type; an empty list would
    // let any loader type through.
    updatePacks(QStringLiteral("Download Data Packs"), {ModPlatform::ModLoaderType::DataPack});
}

void DataPackPage::deleteDataPackMetadata()
{
    deletePackMetadata();
}

void DataPackPage::changeDataPackVersion()
{
    changePackVersion(&ResourceDownload::createDataPackDownloadDialog);
}
