/*
 * Fits the shared pack page to texture packs. The constructor hands the base five slots, which
 * forward to base methods with a texture pack dialog factory or a string, while packTexts()
 * supplies the wording. Unlike a plain forwarding page, it also decides from the instance's
 * profile whether it is listed and fills the info frame itself when the current row changes.
 */
#include "ui/pages/instance/resources/TexturePackPage.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/packs/texturepacks/TexturePack.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "ui/resourcedownload/DownloadDialogFactories.h"
#include "ui/widgets/InfoFrame.h"

TexturePackPage::TexturePackPage(BaseInstance *instance, TexturePackFolderModel *model)
    : ExternalPackPage(instance, model)
{
    setupPackActions(this, &TexturePackPage::downloadTexturePacks, &TexturePackPage::downloadDialogFinished,
                     &TexturePackPage::updateTexturePacks, &TexturePackPage::deleteTexturePackMetadata,
                     &TexturePackPage::changeTexturePackVersion);
}

bool TexturePackPage::shouldDisplay() const
{
    // The instance may be null, so it is tested before its traits are read; with no instance the
    // page stays hidden.
    return instance() && instance()->profileTraits().contains(QStringLiteral("texturepacks"));
}

ExternalPackPage::Texts TexturePackPage::packTexts() const
{
    Texts texts;
    texts.downloadToolTip = tr("Download texture packs from online mod platforms");
    texts.updateToolTip =
        tr("Try to check or update all selected texture packs (all texture packs if none are selected)");
    texts.changeVersionToolTip = tr("Change a texture pack's version.");
    texts.homepageToolTip = tr("View the homepages of all selected texture packs.");
    texts.metadataRefusal = tr("Texture pack updates are unavailable when metadata is disabled!");
    texts.runningUpdateQuestion =
        tr("Updating texture packs while the game is running may cause pack duplication "
           "and game crashes.\nThe old files may not be deleted as they are in use.\nAre "
           "you sure you want to do this?");
    texts.allUpToDate = tr("All texture packs are up-to-date! :)");
    texts.selectedUpToDate = tr("All selected texture packs are up-to-date! :)");
    // %1 stays in the translated string as the place for the number of packs.
    texts.metadataQuestion = tr("You are about to remove the metadata for %1 texture packs.\nAre you sure?");
    return texts;
}

void TexturePackPage::updateFrame(const QModelIndex &current, const QModelIndex &)
{
    // The cast gives null both when there is no resource at the index and when it is not a
    // TexturePack; the frame then keeps what it showed before.
    if (auto *pack = dynamic_cast<TexturePack *>(resourceAtView(current)))
        ui.frame->showTexturePackInfo(*pack);
}

void TexturePackPage::downloadTexturePacks()
{
    downloadPacks(&ResourceDownload::createTexturePackDownloadDialog);
}

void TexturePackPage::downloadDialogFinished(int result)
{
    finishDownload(result, QStringLiteral("Download Texture Packs"));
}

void TexturePackPage::updateTexturePacks()
{
    updatePacks(QStringLiteral("Download Texture Packs"));
}

void TexturePackPage::deleteTexturePackMetadata()
{
    deletePackMetadata();
}

void TexturePackPage::changeTexturePackVersion()
{
    // The same factory serves new downloads and version changes; only the base method that
    // receives it differs.
    changePackVersion(&ResourceDownload::createTexturePackDownloadDialog);
}
