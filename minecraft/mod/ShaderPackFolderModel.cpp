/*
 * Sets up the base model with folder creation on and puts the index at the folder's own absolute
 * path.
 */
#include "minecraft/mod/ShaderPackFolderModel.h"

ShaderPackFolderModel::ShaderPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                             QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, true, parent)
{
}

QDir ShaderPackFolderModel::indexDir() const
{
    return QDir(dir().absolutePath());
}
