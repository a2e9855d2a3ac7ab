// The models of a game instance's local resources: made on first use, owned by the instance.

#include "minecraft/MinecraftInstance.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/mod/DataPackFolderModel.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/mod/ResourcePackFolderModel.h"
#include "minecraft/mod/ShaderPackFolderModel.h"
#include "minecraft/mod/TexturePackFolderModel.h"
#include "minecraft/mod/WorldList.h"

#include <QDir>

bool MinecraftInstance::keepsResourceMetadata() const
{
    // Read once per model: a model keeps what it was made with.
    return !AppServices::boolSetting(QStringLiteral("ModMetadataDisabled"));
}

ModFolderModel *MinecraftInstance::modsModel()
{
    if (!m_modsModel)
        m_modsModel = std::make_unique<ModFolderModel>(modsFolder(), this, keepsResourceMetadata(), true);
    return m_modsModel.get();
}

ModFolderModel *MinecraftInstance::coreModsModel()
{
    if (!m_coreModsModel)
        m_coreModsModel = std::make_unique<ModFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("coremods")),
                                                           this, keepsResourceMetadata(), true);
    return m_coreModsModel.get();
}

ModFolderModel *MinecraftInstance::nilModsModel()
{
    if (!m_nilModsModel)
        m_nilModsModel = std::make_unique<ModFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("nilmods")),
                                                          this, keepsResourceMetadata(), false);
    return m_nilModsModel.get();
}

ResourcePackFolderModel *MinecraftInstance::resourcePacksModel()
{
    if (!m_resourcePacksModel)
        m_resourcePacksModel = std::make_unique<ResourcePackFolderModel>(
            FS::joinPaths(gameFolder(), QStringLiteral("resourcepacks")), this, keepsResourceMetadata());
    return m_resourcePacksModel.get();
}

TexturePackFolderModel *MinecraftInstance::texturePacksModel()
{
    if (!m_texturePacksModel)
        m_texturePacksModel = std::make_unique<TexturePackFolderModel>(
            FS::joinPaths(gameFolder(), QStringLiteral("texturepacks")), this, keepsResourceMetadata());
    return m_texturePacksModel.get();
}

ShaderPackFolderModel *MinecraftInstance::shaderPacksModel()
{
    if (!m_shaderPacksModel)
        m_shaderPacksModel = std::make_unique<ShaderPackFolderModel>(
            FS::joinPaths(gameFolder(), QStringLiteral("shaderpacks")), this, keepsResourceMetadata());
    return m_shaderPacksModel.get();
}

DataPackFolderModel *MinecraftInstance::dataPacksModel()
{
    if (!m_dataPacksModel && settingsObject()->value(QStringLiteral("GlobalDataPacksEnabled")).toBool())
        m_dataPacksModel =
            std::make_unique<DataPackFolderModel>(globalDataPacksPath(), this, keepsResourceMetadata(), true);
    return m_dataPacksModel.get();
}

void MinecraftInstance::dropDataPacksModel()
{
    m_dataPacksModel.reset();
}

WorldList *MinecraftInstance::worldsModel()
{
    if (!m_worldsModel)
        m_worldsModel = std::make_unique<WorldList>(FS::joinPaths(gameFolder(), QStringLiteral("saves")), this);
    return m_worldsModel.get();
}

QString MinecraftInstance::globalDataPacksPath()
{
    QString path = settingsObject()->value(QStringLiteral("GlobalDataPacksPath")).toString();
    if (path.isEmpty())
        path = QStringLiteral("datapacks");
    // An absolute path comes back unchanged.
    return QDir(gameFolder()).filePath(path);
}

QList<ResourceFolderModel *> MinecraftInstance::allResourceModels()
{
    return {modsModel(),          coreModsModel(),     nilModsModel(),  resourcePacksModel(),
            texturePacksModel(), shaderPacksModel(), dataPacksModel()};
}
