/*
 * Fits the shared pack page to resource packs by supplying its wording, its download dialog
 * factory and the rule for when it is listed. The constructor hands the page's slots to the base
 * class, and each slot passes straight on to a base method that does the work.
 */
#include "ui/pages/instance/resources/ResourcePackPage.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/packs/datapacks/ResourcePack.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "ui/resourcedownload/DownloadDialogFactories.h"
#include "ui/widgets/InfoFrame.h"

ResourcePackPage::ResourcePackPage(BaseInstance *instance, ResourcePackFolderModel *model)
    : ExternalPackPage(instance, model)
{
    setupPackActions(this, &ResourcePackPage::downloadResourcePacks,
                     &ResourcePackPage::downloadDialogFinished, &ResourcePackPage::updateResourcePacks,
                     &ResourcePackPage::deleteResourcePackMetadata,
                     &ResourcePackPage::changeResourcePackVersion);
}

// Either trait hides the page. Without an instance the set is empty, so the page is shown.
bool ResourcePackPage::shouldDisplay() const
{
    const QSet<QString> traits = instance() ? instance()->profileTraits() : QSet<QString>();
    return !traits.contains(QStringLiteral("no-texturepacks")) &&
           !traits.contains(QStringLiteral("texturepacks"));
}

// The %1 in metadataQuestion stays unfilled here; it marks the place of the pack count.
ExternalPackPage::Texts ResourcePackPage::packTexts() const
{
    Texts texts;
    texts.downloadToolTip = tr("Download resource packs from online mod platforms");
    texts.updateToolTip =
        tr("Try to check or update all selected resource packs (all resource packs if none are selected)");
    texts.changeVersionToolTip = tr("Change a resource pack's version.");
    texts.metadataRefusal = tr("Resource pack updates are unavailable when metadata is disabled!");
    texts.runningUpdateQuestion =
        tr("Updating resource packs while the game is running may cause pack duplication "
           "and game crashes.\nThe old files may not be deleted as they are in use.\nAre "
           "you sure you want to do this?");
    texts.allUpToDate = tr("All resource packs are up-to-date! :)");
    texts.selectedUpToDate = tr("All selected resource packs are up-to-date! :)");
    texts.metadataQuestion = tr("You are about to remove the metadata for %1 resource packs.\nAre you sure?");
    return texts;
}

void ResourcePackPage::updateFrame(const QModelIndex &current, const QModelIndex &)
{
    // The checked cast gives null for an index without a resource as well as for another type, and
    // the frame then keeps what it shows.
    if (auto *pack = dynamic_cast<ResourcePack *>(resourceAtView(current)))
        ui.frame->showResourcePackInfo(*pack);
}

void ResourcePackPage::downloadResourcePacks()
{
    downloadPacks(&ResourceDownload::createResourcePackDownloadDialog);
}

void ResourcePackPage::downloadDialogFinished(int result)
{
    finishDownload(result, QStringLiteral("Download Resource Pack"));
}

void ResourcePackPage::updateResourcePacks()
{
    updatePacks(QStringLiteral("Download Resource Packs"));
}

void ResourcePackPage::deleteResourcePackMetadata()
{
    deletePackMetadata();
}

void ResourcePackPage::changeResourcePackVersion()
{
    // Uses the same dialog factory as a plain download; the base method called makes the
    // difference.
    changePackVersion(&ResourceDownload::createResourcePackDownloadDialog);
}
