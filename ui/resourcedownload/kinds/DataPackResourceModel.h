#pragma once

#include "ui/resourcedownload/ResourceModel.h"

namespace ResourceDownload {

// The data packs of one platform.
class DataPackResourceModel : public ResourceModel {
    Q_OBJECT

public:
    // (base folder model, API, platform short name, logo cache base)
    using ResourceModel::ResourceModel;

public slots:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex &index) override;
};

} // namespace ResourceDownload
