#include "minecraft/mod/ShaderPackFolderModel.h"

ShaderPackFolderModel::ShaderPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                             QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, true, parent)
{
}

QString ShaderPackFolderModel::indexDir() const
{
    return folder();
}
