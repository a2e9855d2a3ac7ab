#pragma once

#include "ui/resourcedownload/ResourcePage.h"

namespace ResourceDownload {

class TexturePackResourceModel;

// A platform's page of texture packs (for games up to 1.6) in the resource download dialog.
class TexturePackResourcePage : public ResourcePage {
    Q_OBJECT

public:
    // model: the platform's own search model, taken over; null makes the default one.
    TexturePackResourcePage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
                            ResourceAPI *api, TexturePackResourceModel *model = nullptr);

    static ResourceKindInfo kindInfo();

protected slots:
    void triggerSearch() override;
};

} // namespace ResourceDownload
