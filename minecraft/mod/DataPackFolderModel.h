#pragma once

#include "minecraft/mod/ResourceFolderModel.h"

// The data packs an instance gives every world it creates.
class DataPackFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    DataPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata, bool createFolder,
                        QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("datapacks"); }
};
