#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"

#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "minecraft/packs/shaderpacks/LocalShaderPackParseTask.h"
#include "minecraft/packs/shaderpacks/ShaderPack.h"

#include <QDebug>

namespace {

// Moves the metadata files of the older layout from "<folder>/.index" into the folder.
class ShaderPackIndexMigrateTask : public Task {
public:
    ShaderPackIndexMigrateTask(const QDir &newFolder, const QDir &oldFolder)
        : m_newFolder(newFolder), m_oldFolder(oldFolder)
    {
    }

protected:
    void executeTask() override
    {
        if (!m_oldFolder.exists()) {
            qDebug().noquote() << m_oldFolder.absolutePath() << "does not exist; nothing to migrate";
            emitSucceeded();
            return;
        }
        bool allMoved = true;
        const QStringList names = m_oldFolder.entryList({QStringLiteral("*.pw.toml")}, QDir::Files);
        for (const QString &name : names) {
            const QString source = m_oldFolder.filePath(name);
            const QString destination = m_newFolder.filePath(name);
            // A file of that name beside the packs is newer than the one left behind: keep both.
            if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
                qWarning().noquote() << "Not moving" << source << "over the existing" << destination;
                allMoved = false;
                continue;
            }
            if (!FS::movePath(source, destination)) {
                qWarning().noquote() << "Failed to move" << source << "to" << destination;
                allMoved = false;
                continue;
            }
            qDebug().noquote() << "Moved" << source << "to" << destination;
        }
        // What could not be moved stays where it was, with the old folder around it.
        if (!allMoved) {
            emitFailed(ShaderPackFolderModel::tr("Failed to migrate shaderpack metadata from .index"));
            return;
        }
        if (!FS::removePath(m_oldFolder.absolutePath())) {
            emitFailed(ShaderPackFolderModel::tr("Failed to remove old .index dir"));
            return;
        }
        emitSucceeded();
    }

private:
    QDir m_newFolder;
    QDir m_oldFolder;
};

} // namespace

ShaderPackFolderModel::ShaderPackFolderModel(const QString &folder, BaseInstance *instance,
                                             bool keepsMetadata, QObject *parent)
    : ResourceFolderModel(folder, instance, keepsMetadata, true, parent)
{
}

QDir ShaderPackFolderModel::indexDir() const
{
    return QDir(dir().absolutePath());
}

ResourceFolderModel::ResourceMaker ShaderPackFolderModel::resourceMaker() const
{
    return [](const QFileInfo &file) -> Resource::Ptr { return std::make_shared<ShaderPack>(file); };
}

Task::Ptr ShaderPackFolderModel::createParseTask(Resource &resource)
{
    // The ticket resolveResource is about to hand out with this task.
    return Task::Ptr(new LocalShaderPackParseTask(m_nextResolutionTicket.load(), sharedResource(resource)));
}

Task::Ptr ShaderPackFolderModel::createPreUpdateTask()
{
    // The base goes on with the load whatever this task's outcome, so a clash here never keeps
    // the list empty.
    const QString folder = dir().absolutePath();
    return Task::Ptr(
        new ShaderPackIndexMigrateTask(QDir(folder), QDir(QStringLiteral("%1/.index").arg(folder))));
}
