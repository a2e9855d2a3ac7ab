#include "modplatform/ResourceDownloadTask.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/packs/ShaderPackFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/modindex/Hashing.h"
#include "net/ChecksumValidator.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

ResourceDownloadTask::ResourceDownloadTask(ModPlatform::IndexedPack::Ptr pack, ModPlatform::IndexedVersion version,
                                           ResourceFolderModel *packs, bool isIndexed, QString reason,
                                           QString dependentOn)
    : SequentialTask(QString()), m_pack(std::move(pack)), m_version(std::move(version)), m_packModel(packs)
{
    if (!packs) {
        m_refusal = tr("Cannot install \"%1\": the instance has no folder for it").arg(m_version.fileName);
        return;
    }
    const QString folder = packs->dir().absolutePath();
    // The name comes from the platform: it may name a place in the folder, never one outside it.
    const Expected<QString> target = FS::confinedPath(folder, m_version.fileName);
    if (!target) {
        m_refusal = tr("Cannot install \"%1\" into %2: %3").arg(m_version.fileName, folder, target.error());
        return;
    }
    m_target = *target;
    const QUrl url(m_version.downloadUrl);
    if (!WebUrl::isHttpsOrLoopback(url)) {
        m_refusal = tr("Cannot download %1 from %2: only https addresses are allowed")
                        .arg(m_version.fileName, m_version.downloadUrl);
        return;
    }

    AppServices *services = AppServices::instance();
    m_filesNetJob = makeShared<NetJob>(tr("Resource download"), services ? services->network() : nullptr);
    m_filesNetJob->setStatus(tr("Downloading resource:\n%1").arg(m_version.downloadUrl));

    auto request = Net::Request::makeApiFileDownload(url, *target, Net::Request::NoOptions,
                                                     makeDownloadMeta(packs->instance(), reason, dependentOn));
    if (!m_version.hashType.isEmpty() && !m_version.hash.isEmpty()) {
        // A murmur2 fingerprint is no digest of the file's bytes as served: it cannot be checked.
        if (const auto kind = Hashing::digestAlgorithm(Hashing::algorithmFromName(m_version.hashType)))
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(*kind, m_version.hash));
    }
    m_filesNetJob->addRequest(request);
    connect(m_filesNetJob.get(), &Task::succeeded, this, &ResourceDownloadTask::downloadSucceeded);
    connect(m_filesNetJob.get(), &Task::progress, this, &ResourceDownloadTask::downloadProgressChanged);
    connect(m_filesNetJob.get(), &Task::failed, this, &ResourceDownloadTask::downloadFailed);
    queueSubtask(m_filesNetJob);
    connect(this, &Task::failed, this, &ResourceDownloadTask::dropNewFile);
    connect(this, &Task::aborted, this, &ResourceDownloadTask::dropNewFile);

    // The record follows the download: a download that fails leaves the old file with the record
    // that describes it, and the old file goes only once both the new file and its record exist.
    if (isIndexed) {
        m_updateTask = makeShared<LocalResourceUpdateTask>(packs->indexDir(), *m_pack, m_version);
        connect(m_updateTask.get(), &LocalResourceUpdateTask::hasOldResource, this,
                &ResourceDownloadTask::hasOldResource);
        connect(m_updateTask.get(), &Task::succeeded, this, &ResourceDownloadTask::removeOldResource);
        queueSubtask(m_updateTask);
    }
}

ResourceDownloadTask::~ResourceDownloadTask() = default;

Net::DownloadMeta ResourceDownloadTask::makeDownloadMeta(const BaseInstance *instance, const QString &reason,
                                                         const QString &dependentOn)
{
    const auto *game = qobject_cast<const MinecraftInstance *>(instance);
    const PackProfile *profile = game ? game->packProfile() : nullptr;
    if (!profile)
        return {};
    Net::DownloadMeta meta{reason, profile->versionOfComponent(QStringLiteral("net.minecraft")), {}, dependentOn};
    const QList<ModPlatform::ModLoaderType> loaders = profile->installedLoaderEntries();
    if (!loaders.isEmpty())
        meta.loader = ModPlatform::modLoaderName(loaders.first());
    return meta;
}

void ResourceDownloadTask::executeTask()
{
    if (!m_refusal.isEmpty()) {
        emitFailed(m_refusal);
        return;
    }
    const QFileInfo target(m_target);
    m_targetExisted = target.exists() || target.isSymLink();
    SequentialTask::executeTask();
}

void ResourceDownloadTask::hasOldResource(const QString &name, const QString &filename)
{
    m_resourceName = name;
    m_resourceToRemove = filename;
}

void ResourceDownloadTask::downloadSucceeded()
{
    m_downloaded = true;
    m_filesNetJob.reset();
}

void ResourceDownloadTask::dropNewFile()
{
    if (!m_downloaded || m_targetExisted)
        return;
    qDebug() << "Removing" << m_target << "again, as its install failed";
    if (!QFile::remove(m_target))
        qWarning() << "Could not remove" << m_target;
}

void ResourceDownloadTask::downloadFailed(const QString &reason)
{
    // The sequence fails with the job's reason itself; only the job is let go here.
    qDebug() << "Download of" << m_version.fileName << "failed:" << reason;
    m_filesNetJob.reset();
}

void ResourceDownloadTask::downloadProgressChanged(qint64 current, qint64 total)
{
    emit progress(current, total);
}

void ResourceDownloadTask::removeOldResource()
{
    // Same name: the download replaced the file in place.
    if (m_resourceName.isEmpty() || m_resourceToRemove == m_version.fileName || !m_packModel)
        return;
    if (!m_packModel->uninstallResource(m_resourceToRemove, true))
        qDebug() << "The replaced file" << m_resourceToRemove << "was not found in" << m_packModel->dir().absolutePath();
    if (qobject_cast<ShaderPackFolderModel *>(m_packModel.data()))
        carryShaderConfig();
}

void ResourceDownloadTask::carryShaderConfig()
{
    const QString folder = m_packModel->dir().absolutePath();
    const QString oldName = m_resourceToRemove + QStringLiteral(".txt");
    const QString newName = m_version.fileName + QStringLiteral(".txt");
    const Expected<QString> oldPath = FS::confinedPath(folder, oldName);
    const Expected<QString> newPath = FS::confinedPath(folder, newName);
    if (!oldPath || !newPath || !QFile::exists(*oldPath) || QFile::exists(*newPath))
        return;
    if (!QFile::rename(*oldPath, *newPath))
        addWarning(tr("Failed to rename shader config from '%1' to '%2'").arg(oldName, newName));
}
