/*
 * Sets up the shader pack page around its own model; a search resets the page and then asks that
 * model.
 */
#include "ui/resourcedownload/kinds/ShaderPackResourcePage.h"

#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/kinds/ShaderPackResourceModel.h"

namespace ResourceDownload {

ShaderPackResourcePage::ShaderPackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
          ResourceAPI *api)
    : ResourcePage(dialog, instance, kindInfo(), provider)
{
    // The this-> is needed: the constructor's parameter hides the provider() accessor of the base
    // page.
    setUpModel(new ShaderPackResourceModel(dialog->baseModel(), *api, this->provider().shortName, this->provider().cacheBase), *api);
}

ResourceKindInfo ShaderPackResourcePage::kindInfo()
{
    // "/shader/foo/" and "/minecraft/shaders/foo" both yield "foo".
    return {QString(), tr("shader pack"), tr("shader packs"), false, true,
            platformUrlHandlers(QStringLiteral("\\/shader\\/([^\\/]+)\\/?"), QStringLiteral("\\/minecraft\\/shaders\\/([^\\/]+)\\/?"))};
}

void ShaderPackResourcePage::triggerSearch()
{
    resetForSearch();
    searchModel();
}

} // namespace ResourceDownload
