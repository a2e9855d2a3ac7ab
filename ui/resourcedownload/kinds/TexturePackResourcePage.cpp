/*
 * Builds the texture-pack page on the shared resource page: the constructor hands the base its
 * wording and link patterns, then its search model. A search first resets the page, then asks that
 * model.
 */
#include "ui/resourcedownload/kinds/TexturePackResourcePage.h"

#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/kinds/TexturePackResourceModel.h"

namespace ResourceDownload {

TexturePackResourcePage::TexturePackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance,
                                                 ModPlatform::ProviderInfo provider, ResourceAPI *api,
                                                 TexturePackResourceModel *model)
    : ResourcePage(dialog, instance, kindInfo(), provider)
{
    // The base is already built here, so provider() can name the default model and its cache.
    if (!model)
        model = new TexturePackResourceModel(dialog->baseModel(), *api, this->provider().shortName,
                                             this->provider().cacheBase);
    setUpModel(model, *api);
}

// Static because the constructor passes the result to the base class before this object's own part
// exists.
ResourceKindInfo TexturePackResourcePage::kindInfo()
{
    // Texture packs are listed where resource packs are.
    return {QString(), tr("texture pack"), tr("texture packs"), false, true,
            platformUrlHandlers(QStringLiteral("\\/resourcepack\\/([^\\/]+)\\/?"),
                                QStringLiteral("\\/minecraft\\/texture-packs\\/([^\\/]+)\\/?"))};
}

void TexturePackResourcePage::triggerSearch()
{
    resetForSearch();
    searchModel();
}

} // namespace ResourceDownload
