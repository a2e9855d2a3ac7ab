#pragma once

#include "minecraft/resources/ResourceFolderModel.h"

// The shader packs of an instance; the folder is made when missing. Its metadata files lie in
// the folder itself, beside the packs; those an older layout kept in ".index" are moved up
// before each load.
class ShaderPackFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    ShaderPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                          QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("shaderpacks"); }

    QDir indexDir() const override;

protected:
    ResourceMaker resourceMaker() const override;
    Task::Ptr createParseTask(Resource &resource) override;
    Task::Ptr createPreUpdateTask() override;
};
