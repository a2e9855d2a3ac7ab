#pragma once

#include "ui/resourcedownload/ResourcePage.h"

namespace ResourceDownload {

// A platform's page of data packs in the resource download dialog.
class DataPackResourcePage : public ResourcePage {
    Q_OBJECT

public:
    DataPackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
          ResourceAPI *api);

    static ResourceKindInfo kindInfo();

protected slots:
    void triggerSearch() override;
};

} // namespace ResourceDownload
