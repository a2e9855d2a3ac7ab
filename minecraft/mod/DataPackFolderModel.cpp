/*
 * Hands its arguments on to ResourceFolderModel unchanged; the folder handling is all inherited.
 */
#include "minecraft/mod/DataPackFolderModel.h"

DataPackFolderModel::DataPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                         bool createFolder, QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, createFolder, parent)
{
}
