/*
 * Hands its arguments to the base model, with createFolder fixed to true.
 */
#include "minecraft/mod/TexturePackFolderModel.h"

TexturePackFolderModel::TexturePackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                               QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, true, parent)
{
}
