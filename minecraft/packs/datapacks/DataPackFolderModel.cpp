/*
 * Fits the shared pack model to data packs: the constructor passes down the columns, the fallback
 * icon and the flags, resourceMaker supplies the DataPack objects, and createParseTask makes the
 * task that parses one of them. The rest is left to the base classes.
 */
#include "minecraft/packs/datapacks/DataPackFolderModel.h"

#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/datapacks/LocalDataPackParseTask.h"

// The first text of a column must stay untranslated and unchanged: it is the key of the column
// settings and also the name by which the base's column is found, so a renamed column would lose
// both. The false before parent is updateUserRoleOnly, so the Update column is not limited to its
// lock flag.
DataPackFolderModel::DataPackFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata,
                                         bool createFolder, QObject *parent)
    : PackFolderModel(
          QDir(folder), instance, keepsMetadata, createFolder,
          {
              {QStringLiteral("Enable"), QString(), SortType::ENABLED, ResizeMode::Fixed, false,
               tr("Is the data pack enabled? (Only valid for ZIPs)")},
              {QStringLiteral("Name"), tr("Name"), SortType::NAME, ResizeMode::Stretch, false,
               tr("The name of the data pack.")},
              {QStringLiteral("Version"), tr("Version"), SortType::VERSION, ResizeMode::Interactive, true,
               tr("The version of the data pack.")},
              {QStringLiteral("Pack Format"), tr("Pack Format"), SortType::PACK_FORMAT,
               ResizeMode::Interactive, true,
               tr("The data pack format ID, as well as the Minecraft versions it was designed for.")},
              {QStringLiteral("Last Modified"), tr("Last Modified"), SortType::DATE,
               ResizeMode::ResizeToContents, true,
               tr("The date and time this data pack was last changed (or added).")},
              {QStringLiteral("Size"), tr("Size"), SortType::SIZE, ResizeMode::Interactive, true,
               tr("The size of the data pack.")},
              {QStringLiteral("File Name"), tr("File Name"), SortType::FILE_NAME, ResizeMode::Interactive,
               true, tr("The file name of the data pack.")},
              {QStringLiteral("Update"), tr("Update"), SortType::UPDATE, ResizeMode::Interactive, true,
               tr("Should this data pack be updated?")},
          },
          QStringLiteral("datapacks"), false, parent)
{
}

ResourceFolderModel::ResourceMaker DataPackFolderModel::resourceMaker() const
{
    // The maker captures nothing, so it holds no reference to the model and can outlive it.
    return [](const QFileInfo &file) -> Resource::Ptr { return std::make_shared<DataPack>(file); };
}

// The ticket counter is read here but not advanced, so the task has to be made before the counter
// moves on; otherwise it would carry another ticket than the one handed out.
Task::Ptr DataPackFolderModel::createParseTask(Resource &resource)
{
    // The ticket resolveResource is about to hand out with this task.
    return Task::Ptr(new LocalDataPackParseTask(m_nextResolutionTicket.load(), sharedResource(resource)));
}
