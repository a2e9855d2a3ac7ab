#pragma once

#include "minecraft/mod/ResourceFolderModel.h"

// The resource packs of an instance; the folder is made when missing.
class ResourcePackFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    ResourcePackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                            QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("resourcepacks"); }
};
