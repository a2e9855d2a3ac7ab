/*
 * Fits the shared pack folder model to texture packs, with its own columns, a maker that wraps a
 * file in a TexturePack, and a parse task that reads it. The maker yields an object without a
 * description, which stays invalid until the parse has stored one.
 */
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"

#include "minecraft/packs/texturepacks/LocalTexturePackParseTask.h"
#include "minecraft/packs/texturepacks/TexturePack.h"

// There is no version or format column, as a TexturePack holds just a description and an image.
// The first string of a row is the untranslated key, the second the title shown to the user.
TexturePackFolderModel::TexturePackFolderModel(const QString &folder, BaseInstance *instance,
                                               bool keepsMetadata, QObject *parent)
    : PackFolderModel(QDir(folder), instance, keepsMetadata, true,
                      {
                          {QStringLiteral("Enable"), QString(), SortType::ENABLED, ResizeMode::Fixed, false,
                           tr("Is the texture pack enabled?")},
                          {QStringLiteral("Name"), tr("Name"), SortType::NAME, ResizeMode::Stretch, false,
                           tr("The name of the texture pack.")},
                          {QStringLiteral("Last Modified"), tr("Last Modified"), SortType::DATE,
                           ResizeMode::ResizeToContents, true,
                           tr("The date and time this texture pack was last changed (or added).")},
                          {QStringLiteral("Provider"), tr("Provider"), SortType::PROVIDER,
                           ResizeMode::Interactive, true, tr("The source provider of the texture pack.")},
                          {QStringLiteral("Size"), tr("Size"), SortType::SIZE, ResizeMode::Interactive, true,
                           tr("The size of the texture pack.")},
                          {QStringLiteral("File Name"), tr("File Name"), SortType::FILE_NAME,
                           ResizeMode::Interactive, true, tr("The file name of the texture pack.")},
                          {QStringLiteral("Update"), tr("Update"), SortType::UPDATE, ResizeMode::Interactive,
                           true, tr("Should this texture pack be updated?")},
                      },
                      QStringLiteral("resourcepacks"), true, parent)
{
}

ResourceFolderModel::ResourceMaker TexturePackFolderModel::resourceMaker() const
{
    // Needs nothing from the model, so it captures nothing.
    return [](const QFileInfo &file) -> Resource::Ptr { return std::make_shared<TexturePack>(file); };
}

// Reading the counter does not advance it, so the task has to be made before the ticket is handed
// out. The shared pointer keeps the resource alive while the task holds it.
Task::Ptr TexturePackFolderModel::createParseTask(Resource &resource)
{
    // The ticket resolveResource is about to hand out with this task.
    return Task::Ptr(new LocalTexturePackParseTask(m_nextResolutionTicket.load(), sharedResource(resource)));
}
