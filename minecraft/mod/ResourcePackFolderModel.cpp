/*
 * Passes its arguments on to the base model, with createFolder fixed to true.
 */
#include "minecraft/mod/ResourcePackFolderModel.h"

ResourcePackFolderModel::ResourcePackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                                 QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, true, parent)
{
}
