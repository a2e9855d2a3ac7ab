#pragma once

#include "ui/resourcedownload/ResourcePage.h"

namespace ResourceDownload {

// A platform's page of shader packs in the resource download dialog.
class ShaderPackResourcePage : public ResourcePage {
    Q_OBJECT

public:
    ShaderPackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
          ResourceAPI *api);

    static ResourceKindInfo kindInfo();

protected slots:
    void triggerSearch() override;
};

} // namespace ResourceDownload
