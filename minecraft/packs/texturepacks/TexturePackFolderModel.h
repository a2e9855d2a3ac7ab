#pragma once

#include "minecraft/packs/PackFolderModel.h"

// The texture packs of an instance (game versions before 1.6); the folder is made when missing.
class TexturePackFolderModel : public PackFolderModel {
    Q_OBJECT

public:
    TexturePackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                           QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("texturepacks"); }

protected:
    ResourceMaker resourceMaker() const override;
    Task::Ptr createParseTask(Resource &resource) override;
};
