#pragma once

#include "minecraft/packs/PackFolderModel.h"

// The data packs of a folder: the ones an instance gives every world it creates, or a world's
// own "datapacks" folder.
class DataPackFolderModel : public PackFolderModel {
    Q_OBJECT

public:
    DataPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata, bool createFolder,
                        QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("datapacks"); }

protected:
    ResourceMaker resourceMaker() const override;
    Task::Ptr createParseTask(Resource &resource) override;
};
