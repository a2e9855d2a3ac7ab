#pragma once

#include "ui/resourcedownload/ResourceModel.h"

namespace ResourceDownload {

// The resource packs of one platform.
class ResourcePackResourceModel : public ResourceModel {
    Q_OBJECT

public:
    // (base folder model, API, platform short name, logo cache base)
    using ResourceModel::ResourceModel;

public slots:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex &index) override;
};

} // namespace ResourceDownload
