#include "ui/resourcedownload/kinds/DataPackResourceModel.h"

namespace ResourceDownload {

// Data packs are listed as their own kind but filed as mods for the data-pack loader.
ResourceAPI::SearchArgs DataPackResourceModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args = baseSearchArguments(ModPlatform::ResourceType::DataPack);
    args.loaders = ModPlatform::ModLoaderTypes(ModPlatform::DataPack);
    return args;
}

ResourceAPI::VersionSearchArgs DataPackResourceModel::createVersionsArguments(const QModelIndex &index)
{
    ResourceAPI::VersionSearchArgs args = baseVersionsArguments(index, ModPlatform::ResourceType::Mod);
    args.loaders = ModPlatform::ModLoaderTypes(ModPlatform::DataPack);
    return args;
}

} // namespace ResourceDownload
