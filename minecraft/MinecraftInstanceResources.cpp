// The models of a game instance's local resources: made on first use, owned by the instance.

#include "minecraft/MinecraftInstance.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "minecraft/world/WorldList.h"

#include <QDir>

namespace {

// Only the first call makes the model: the game folder and the metadata setting are looked up
// then, not on every call.
template <typename Model, typename Make>
Model *madeOnce(std::unique_ptr<Model> &member, const Make &make)
{
    // The member itself records whether the model exists, so a reset member leads to a new model
    // on the next call.
    if (!member)
        member = make();
    // The instance keeps ownership; the caller gets a plain pointer that it must not delete.
    return member.get();
}

} // namespace

bool MinecraftInstance::keepsResourceMetadata() const
{
    // Read once per model: a model keeps what it was made with.
    return !AppServices::boolSetting(QStringLiteral("ModMetadataDisabled"));
}

ModFolderModel *MinecraftInstance::modsModel()
{
    return madeOnce(m_modsModel, [this] {
        return std::make_unique<ModFolderModel>(modsFolder(), this, keepsResourceMetadata(), true);
    });
}

ModFolderModel *MinecraftInstance::coreModsModel()
{
    return madeOnce(m_coreModsModel, [this] {
        return std::make_unique<ModFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("coremods")), this,
                                                keepsResourceMetadata(), true);
    });
}

// Differs from the two mod models above in its last constructor argument, which is false here.
ModFolderModel *MinecraftInstance::nilModsModel()
{
    return madeOnce(m_nilModsModel, [this] {
        return std::make_unique<ModFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("nilmods")), this,
                                                keepsResourceMetadata(), false);
    });
}

ResourcePackFolderModel *MinecraftInstance::resourcePacksModel()
{
    return madeOnce(m_resourcePacksModel, [this] {
        return std::make_unique<ResourcePackFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("resourcepacks")),
                                                         this, keepsResourceMetadata());
    });
}

TexturePackFolderModel *MinecraftInstance::texturePacksModel()
{
    return madeOnce(m_texturePacksModel, [this] {
        return std::make_unique<TexturePackFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("texturepacks")),
                                                        this, keepsResourceMetadata());
    });
}

ShaderPackFolderModel *MinecraftInstance::shaderPacksModel()
{
    return madeOnce(m_shaderPacksModel, [this] {
        return std::make_unique<ShaderPackFolderModel>(FS::joinPaths(gameFolder(), QStringLiteral("shaderpacks")),
                                                       this, keepsResourceMetadata());
    });
}

// Does not use madeOnce(), since it may have nothing to make: with global data packs off and no
// model yet, the result is null and callers must check. The setting is asked only while no model
// exists, so turning it off does not remove one already made; dropDataPacksModel() does that.
DataPackFolderModel *MinecraftInstance::dataPacksModel()
{
    if (!m_dataPacksModel && settingsObject()->value(QStringLiteral("GlobalDataPacksEnabled")).toBool())
        m_dataPacksModel =
            std::make_unique<DataPackFolderModel>(globalDataPacksPath(), this, keepsResourceMetadata(), true);
    return m_dataPacksModel.get();
}

// Deletes the model, so pointers handed out earlier by dataPacksModel() are invalid afterwards.
// The next call there reads the switch and the path again, which is how a changed folder takes
// effect.
void MinecraftInstance::dropDataPacksModel()
{
    m_dataPacksModel.reset();
}

WorldList *MinecraftInstance::worldsModel()
{
    return madeOnce(m_worldsModel, [this] {
        return std::make_unique<WorldList>(FS::joinPaths(gameFolder(), QStringLiteral("saves")), this);
    });
}

// A relative setting is taken from the game folder: "packs" gives the folder "packs" inside it,
// and an empty setting gives "datapacks".
QString MinecraftInstance::globalDataPacksPath()
{
    QString path = settingsObject()->value(QStringLiteral("GlobalDataPacksPath")).toString();
    if (path.isEmpty())
        path = QStringLiteral("datapacks");
    // An absolute path comes back unchanged.
    return QDir(gameFolder()).filePath(path);
}

// Asking for the list creates each model that does not exist yet. The last entry is null when
// dataPacksModel() has none to give, so users of the list must check for it. The worlds are not
// part of it.
QList<ResourceFolderModel *> MinecraftInstance::allResourceModels()
{
    return {modsModel(),          coreModsModel(),     nilModsModel(),  resourcePacksModel(),
            texturePacksModel(), shaderPacksModel(), dataPacksModel()};
}
