#include "minecraft/resources/LocalResourceUpdateTask.h"

#include "core/files/FileSystem.h"
#include "minecraft/modindex/Packwiz.h"

#include <QDebug>

LocalResourceUpdateTask::LocalResourceUpdateTask(const QDir &indexDir, const ModPlatform::IndexedPack &project,
                                                 const ModPlatform::IndexedVersion &version, bool updateLock)
    : m_indexDir(indexDir), m_project(project), m_version(version), m_updateLock(updateLock)
{
    // The folder's name starts with ".", which hides it where the system goes by names.
    if (!FS::makeFolder(m_indexDir.absolutePath()))
        emitFailed(QStringLiteral("Unable to create index directory at %1!").arg(m_indexDir.absolutePath()));
}

bool LocalResourceUpdateTask::abort()
{
    emitAborted();
    return true;
}

void LocalResourceUpdateTask::executeTask()
{
    setStatus(tr("Updating index for resource:\n%1").arg(m_project.name));

    const Packwiz::V1::Mod old = Packwiz::V1::findByProjectId(m_indexDir, m_project.projectId);
    if (old.isValid()) {
        emit hasOldResource(old.name, old.filename);
        if (m_project.slug.isEmpty())
            m_project.slug = old.slug;
    }

    Packwiz::V1::Mod record = Packwiz::V1::buildMetadata(m_project, m_version);
    if (!record.isValid()) {
        qCritical() << "Tried to update an invalid resource!";
        emitFailed(tr("Invalid metadata"));
        return;
    }
    record.updateLock = m_updateLock;
    // An update check knows the project only by what the list shows (the file's stem while the
    // file is not read yet) and never its side: the record already kept says better.
    if (old.isValid()) {
        if (!old.name.isEmpty())
            record.name = old.name;
        if (record.side == quint8(ModPlatform::SideSupport::UnknownSide))
            record.side = old.side;
    }
    // A record that was not written leaves the resource without metadata: that is a failure.
    if (!Packwiz::V1::storeMetadata(m_indexDir, record)) {
        emitFailed(tr("Could not write the metadata of %1 into %2").arg(m_project.name, m_indexDir.absolutePath()));
        return;
    }
    emitSucceeded();
}
