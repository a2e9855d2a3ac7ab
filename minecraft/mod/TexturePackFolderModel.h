#pragma once

#include "minecraft/mod/ResourceFolderModel.h"

// The texture packs of an instance (game versions before 1.6); the folder is made when missing.
class TexturePackFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    TexturePackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                           QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("texturepacks"); }
};
