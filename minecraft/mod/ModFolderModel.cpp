#include "minecraft/mod/ModFolderModel.h"

#include "minecraft/mod/Mod.h"

ModFolderModel::ModFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata, bool createFolder,
                               QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, createFolder, parent)
{
}

ResourceFolderModel::ResourceMaker ModFolderModel::resourceMaker() const
{
    return [](const QFileInfo &file) -> Resource::Ptr { return std::make_shared<Mod>(file); };
}
