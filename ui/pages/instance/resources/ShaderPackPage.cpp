/*
 * Fits the shared pack page to shader packs. The constructor hands the base five slots, and each
 * slot passes straight on to a base method, adding only what differs by pack type: a dialog
 * factory or a string. The wording shown to the user is supplied through the packTexts() override,
 * so a change to the flow itself belongs in the base class.
 */
#include "ui/pages/instance/resources/ShaderPackPage.h"

#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "ui/resourcedownload/DownloadDialogFactories.h"

ShaderPackPage::ShaderPackPage(BaseInstance *instance, ShaderPackFolderModel *model)
    : ExternalPackPage(instance, model)
{
    // Done in this constructor's body because virtual calls reach this class's overrides only once
    // the base constructor has finished.
    setupPackActions(this, &ShaderPackPage::downloadShaderPack, &ShaderPackPage::downloadDialogFinished,
                     &ShaderPackPage::updateShaderPacks, &ShaderPackPage::deleteShaderPackMetadata,
                     &ShaderPackPage::changeShaderPackVersion);
}

ExternalPackPage::Texts ShaderPackPage::packTexts() const
{
    Texts texts;
    texts.downloadToolTip = tr("Download shader packs from online mod platforms");
    texts.updateToolTip =
        tr("Try to check or update all selected shader packs (all shader packs if none are selected)");
    texts.changeVersionToolTip = tr("Change a shader pack's version.");
    texts.metadataRefusal = tr("Shader pack updates are unavailable when metadata is disabled!");
    texts.runningUpdateQuestion =
        tr("Updating shader packs while the game is running may cause pack duplication "
           "and game crashes.\nThe old files may not be deleted as they are in use.\nAre "
           "you sure you want to do this?");
    texts.allUpToDate = tr("All shader packs are up-to-date! :)");
    texts.selectedUpToDate = tr("All selected shader packs are up-to-date! :)");
    // %1 stays in the translated string as the place for the number of packs.
    texts.metadataQuestion = tr("You are about to remove the metadata for %1 shader packs.\nAre you sure?");
    return texts;
}

void ShaderPackPage::downloadShaderPack()
{
    downloadPacks(&ResourceDownload::createShaderPackDownloadDialog);
}

void ShaderPackPage::downloadDialogFinished(int result)
{
    // The string is not passed through tr(), and it matches the one updateShaderPacks() passes.
    finishDownload(result, QStringLiteral("Download Shader Packs"));
}

void ShaderPackPage::updateShaderPacks()
{
    updatePacks(QStringLiteral("Download Shader Packs"));
}

void ShaderPackPage::deleteShaderPackMetadata()
{
    deletePackMetadata();
}

void ShaderPackPage::changeShaderPackVersion()
{
    changePackVersion(&ResourceDownload::createShaderPackDownloadDialog);
}
