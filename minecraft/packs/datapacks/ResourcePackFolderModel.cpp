/*
 * Fits the shared pack folder model to resource packs by giving it a column table, a maker for the
 * resource objects and a parse task to fill them. ResourcePack derives from DataPack, so the data
 * pack parse task serves here unchanged.
 */
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"

#include "minecraft/packs/datapacks/LocalDataPackParseTask.h"
#include "minecraft/packs/datapacks/ResourcePack.h"

// Each row keeps a column's key, title, sort type and resize mode together, so a column is added
// or moved as a whole row. The key is not translated and stays the same in every language, while
// title and tip go through tr().
ResourcePackFolderModel::ResourcePackFolderModel(const QString &folder, BaseInstance *instance,
                                                 bool keepsMetadata, QObject *parent)
    : PackFolderModel(
          QDir(folder), instance, keepsMetadata, true,
          {
              {QStringLiteral("Enable"), QString(), SortType::ENABLED, ResizeMode::Fixed, false,
               tr("Is the resource pack enabled?")},
              {QStringLiteral("Name"), tr("Name"), SortType::NAME, ResizeMode::Stretch, false,
               tr("The name of the resource pack.")},
              {QStringLiteral("Version"), tr("Version"), SortType::VERSION, ResizeMode::Interactive, true,
               tr("The version of the resource pack.")},
              {QStringLiteral("Pack Format"), tr("Pack Format"), SortType::PACK_FORMAT,
               ResizeMode::Interactive, true,
               tr("The resource pack format ID, as well as the Minecraft versions it was designed for.")},
              {QStringLiteral("Last Modified"), tr("Last Modified"), SortType::DATE,
               ResizeMode::ResizeToContents, true,
               tr("The date and time this resource pack was last changed (or added).")},
              {QStringLiteral("Provider"), tr("Provider"), SortType::PROVIDER, ResizeMode::Interactive, true,
               tr("The source provider of the resource pack.")},
              {QStringLiteral("Size"), tr("Size"), SortType::SIZE, ResizeMode::Interactive, true,
               tr("The size of the resource pack.")},
              {QStringLiteral("File Name"), tr("File Name"), SortType::FILE_NAME, ResizeMode::Interactive,
               true, tr("The file name of the resource pack.")},
              {QStringLiteral("Update"), tr("Update"), SortType::UPDATE, ResizeMode::Interactive, true,
               tr("Should this resource pack be updated?")},
          },
          QStringLiteral("resourcepacks"), true, parent)
{
}

ResourceFolderModel::ResourceMaker ResourcePackFolderModel::resourceMaker() const
{
    // Captures nothing, so the maker does not depend on this model's lifetime.
    return [](const QFileInfo &file) -> Resource::Ptr { return std::make_shared<ResourcePack>(file); };
}

// load() reads the ticket counter without advancing it. The task holds a shared pointer, so the
// resource outlives a parse that is still running.
Task::Ptr ResourcePackFolderModel::createParseTask(Resource &resource)
{
    // The ticket resolveResource is about to hand out with this task.
    return Task::Ptr(new LocalDataPackParseTask(m_nextResolutionTicket.load(), sharedResource(resource)));
}
