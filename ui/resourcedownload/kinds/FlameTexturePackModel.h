#pragma once

#include "ui/resourcedownload/kinds/TexturePackResourceModel.h"

namespace ResourceDownload {

// CurseForge's texture packs: searched for the instance's game version, their files not limited
// by game version, and files without a download address never offered.
class FlameTexturePackModel : public TexturePackResourceModel {
    Q_OBJECT

public:
    using TexturePackResourceModel::TexturePackResourceModel;

    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex &index) override;
    bool isVersionBlocked(const ModPlatform::IndexedVersion &version) const override;
};

} // namespace ResourceDownload
