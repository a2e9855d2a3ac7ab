/*
 * Asks for resource packs in both queries, passing on the base model's arguments with no loader or
 * version limit added here.
 */
#include "ui/resourcedownload/kinds/ResourcePackResourceModel.h"

namespace ResourceDownload {

ResourceAPI::SearchArgs ResourcePackResourceModel::createSearchArguments()
{
    return baseSearchArguments(ModPlatform::ResourceType::ResourcePack);
}

ResourceAPI::VersionSearchArgs ResourcePackResourceModel::createVersionsArguments(const QModelIndex &index)
{
    return baseVersionsArguments(index, ModPlatform::ResourceType::ResourcePack);
}

} // namespace ResourceDownload
