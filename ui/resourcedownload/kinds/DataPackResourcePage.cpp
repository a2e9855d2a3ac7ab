/*
 * Sets up the data pack page: the model is built on the dialog's base model, and each search
 * resets the page before asking that model.
 */
#include "ui/resourcedownload/kinds/DataPackResourcePage.h"

#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/kinds/DataPackResourceModel.h"

namespace ResourceDownload {

DataPackResourcePage::DataPackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
          ResourceAPI *api)
    : ResourcePage(dialog, instance, kindInfo(), provider)
{
    setUpModel(new DataPackResourceModel(dialog->baseModel(), *api, this->provider().shortName, this->provider().cacheBase), *api);
}

ResourceKindInfo DataPackResourcePage::kindInfo()
{
    // The group in each pattern captures the project part of the path: "/datapack/foo/" gives
    // "foo", with or without the last slash.
    return {QString(), tr("data pack"), tr("data packs"), false, true,
            platformUrlHandlers(QStringLiteral("\\/datapack\\/([^\\/]+)\\/?"), QStringLiteral("\\/minecraft\\/data-packs\\/([^\\/]+)\\/?"))};
}

void DataPackResourcePage::triggerSearch()
{
    resetForSearch();
    searchModel();
}

} // namespace ResourceDownload
