#pragma once

#include "minecraft/mod/ResourceFolderModel.h"

// The mods of a mod folder ("mods", "coremods", "nilmods"), each row a Mod.
class ModFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    ModFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata, bool createFolder,
                   QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("mods"); }

protected:
    ResourceMaker resourceMaker() const override;
};
