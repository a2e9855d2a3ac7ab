#pragma once

#include "ui/resourcedownload/ResourcePage.h"

namespace ResourceDownload {

// A platform's page of resource packs in the resource download dialog.
class ResourcePackResourcePage : public ResourcePage {
    Q_OBJECT

public:
    ResourcePackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
          ResourceAPI *api);

    static ResourceKindInfo kindInfo();

protected slots:
    void triggerSearch() override;
};

} // namespace ResourceDownload
