#pragma once

#include "minecraft/resources/ResourceFolderModel.h"

// The row of the model that shows fileName, or -1.
inline int rowOfFile(const ResourceFolderModel &model, const QString &fileName)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.resourceAtRow(row).fileinfo().fileName() == fileName)
            return row;
    return -1;
}
