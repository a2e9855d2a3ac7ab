/*
 * Asks for shader packs in both queries, passing on the base model's arguments with no loader or
 * version limit added here.
 */
#include "ui/resourcedownload/kinds/ShaderPackResourceModel.h"

namespace ResourceDownload {

ResourceAPI::SearchArgs ShaderPackResourceModel::createSearchArguments()
{
    return baseSearchArguments(ModPlatform::ResourceType::ShaderPack);
}

ResourceAPI::VersionSearchArgs ShaderPackResourceModel::createVersionsArguments(const QModelIndex &index)
{
    return baseVersionsArguments(index, ModPlatform::ResourceType::ShaderPack);
}

} // namespace ResourceDownload
