#pragma once

#include "minecraft/packs/PackFolderModel.h"

// The resource packs of an instance; the folder is made when missing.
class ResourcePackFolderModel : public PackFolderModel {
    Q_OBJECT

public:
    ResourcePackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                            QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("resourcepacks"); }

protected:
    ResourceMaker resourceMaker() const override;
    Task::Ptr createParseTask(Resource &resource) override;
};
