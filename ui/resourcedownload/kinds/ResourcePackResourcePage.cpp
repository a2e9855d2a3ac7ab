/*
 * Sets up the resource pack page around its own model; a search resets the page and then asks that
 * model.
 */
#include "ui/resourcedownload/kinds/ResourcePackResourcePage.h"

#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/kinds/ResourcePackResourceModel.h"

namespace ResourceDownload {

ResourcePackResourcePage::ResourcePackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
          ResourceAPI *api)
    : ResourcePage(dialog, instance, kindInfo(), provider)
{
    setUpModel(new ResourcePackResourceModel(dialog->baseModel(), *api, this->provider().shortName, this->provider().cacheBase), *api);
}

ResourceKindInfo ResourcePackResourcePage::kindInfo()
{
    // The two platforms name the kind differently in their paths: "/resourcepack/foo" and
    // "/minecraft/texture-packs/foo" both yield "foo", and a slash at the end is optional.
    return {QString(), tr("resource pack"), tr("resource packs"), false, true,
            platformUrlHandlers(QStringLiteral("\\/resourcepack\\/([^\\/]+)\\/?"), QStringLiteral("\\/minecraft\\/texture-packs\\/([^\\/]+)\\/?"))};
}

void ResourcePackResourcePage::triggerSearch()
{
    resetForSearch();
    searchModel();
}

} // namespace ResourceDownload
