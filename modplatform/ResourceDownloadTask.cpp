/*
 * Builds a sequence of two steps, download and then metadata record, and ties a file replacement
 * to it through signals. The constructor does the checks and queues the steps; executeTask either
 * fails with the stored refusal or begins the replacement and runs them. The replacement is
 * planned when the download succeeds, finished when the record is written, and undone when the
 * whole task fails or is aborted. Without a record there is one step and no replacement.
 */
#include "modplatform/ResourceDownloadTask.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/Packwiz.h"
#include "net/ChecksumValidator.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

// Nobody can be connected to the signals during construction, so a failed check stores m_refusal
// and returns before a job exists. The checks go from folder to file name to address, and the
// first that fails gives the reason. With isIndexed the pack must not be null, because it is
// dereferenced for the record.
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
    const QUrl url(m_version.downloadUrl);
    if (!WebUrl::isHttpsOrLoopback(url)) {
        m_refusal = tr("Cannot download %1 from %2: only https addresses are allowed")
                        .arg(m_version.fileName, m_version.downloadUrl);
        return;
    }

    AppServices *services = AppServices::instance();
    m_filesNetJob = makeShared<NetJob>(tr("Resource download"), services ? services->network() : nullptr);
    m_filesNetJob->setStatus(tr("Downloading resource:\n%1").arg(m_version.downloadUrl));

    if (isIndexed)
        m_replacement = std::make_unique<ResourceReplacement>(folder, packs->indexDir());
    // The target is checked even when the download goes to the staged path, so a name that leaves
    // the folder is refused before anything is fetched.
    const QString downloadPath = m_replacement ? m_replacement->stagedPath() : *target;
    auto request = Net::Request::makeApiFileDownload(url, downloadPath, Net::Request::NoOptions,
                                                     makeDownloadMeta(packs->instance(), reason, dependentOn));
    if (!m_version.hashType.isEmpty() && !m_version.hash.isEmpty()) {
        // A murmur2 fingerprint is no digest of the file's bytes as served: it cannot be checked.
        if (const auto kind = Hashing::digestAlgorithm(Hashing::algorithmFromName(m_version.hashType)))
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(*kind, m_version.hash));
    }
    m_filesNetJob->addRequest(request);
    // Qt runs slots in the order they were connected, so these, connected before the job is
    // queued, run ahead of any that queueing adds. downloadSucceeded has to read the old record
    // before the next step writes the new one.
    connect(m_filesNetJob.get(), &Task::succeeded, this, &ResourceDownloadTask::downloadSucceeded);
    connect(m_filesNetJob.get(), &Task::progress, this, &ResourceDownloadTask::downloadProgressChanged);
    connect(m_filesNetJob.get(), &Task::failed, this, &ResourceDownloadTask::downloadFailed);
    queueSubtask(m_filesNetJob);
    // Listening to the task's own signals covers a failure raised in a handler as well as one of a
    // queued step. It also means that undo can be called after begin, plan or finish has failed.
    connect(this, &Task::failed, this, &ResourceDownloadTask::dropNewFile);
    connect(this, &Task::aborted, this, &ResourceDownloadTask::dropNewFile);

    // The record follows the download: a download that fails leaves the old file with the record
    // that describes it, and the new file takes the old one's place only once its record exists.
    if (isIndexed) {
        m_updateTask = makeShared<LocalResourceUpdateTask>(packs->indexDir(), *m_pack, m_version);
        connect(m_updateTask.get(), &Task::succeeded, this, &ResourceDownloadTask::replaceOldResource);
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
    // The replacement begins before the sequence, because the first step already downloads to its
    // staged path.
    if (m_replacement) {
        if (const auto begun = m_replacement->begin(); !begun) {
            emitFailed(begun.error());
            return;
        }
    }
    SequentialTask::executeTask();
}

void ResourceDownloadTask::downloadSucceeded()
{
    m_filesNetJob.reset();
    if (!m_replacement)
        return;
    // The record of the version the new one replaces; the new record goes under its name when
    // the platform gave none.
    const Packwiz::V1::Mod old = Packwiz::V1::findByProjectId(m_replacement->indexDir(), m_pack->projectId);
    // An invalid record means that no earlier version is known: the name stays empty, and the plan
    // gets no old file.
    m_resourceToRemove = old.isValid() ? old.filename : QString();
    const QString slug = m_pack->slug.isEmpty() ? old.slug : m_pack->slug;
    const auto planned =
        m_replacement->plan({slug, m_version.fileId.toString(), m_version.fileName, m_resourceToRemove});
    if (!planned)
        emitFailed(planned.error());
}

void ResourceDownloadTask::dropNewFile()
{
    if (m_replacement)
        m_replacement->undo();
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

// Connected only when a record is written, so m_replacement is set here. finish comes before the
// model's update, so that the model looks at the folder after the swap.
void ResourceDownloadTask::replaceOldResource()
{
    if (const auto finished = m_replacement->finish(); !finished) {
        emitFailed(finished.error());
        return;
    }
    // The pointer turns null if the model was destroyed meanwhile; the replacement is finished by
    // then, so this is no failure.
    if (!m_packModel)
        return;
    m_packModel->update();
    // Same name: the new file replaced the old one in place.
    if (!m_resourceToRemove.isEmpty() && m_resourceToRemove != m_version.fileName &&
        qobject_cast<ShaderPackFolderModel *>(m_packModel.data()))
        carryShaderConfig();
}

void ResourceDownloadTask::carryShaderConfig()
{
    const QString folder = m_packModel->dir().absolutePath();
    const QString oldName = m_resourceToRemove + QStringLiteral(".txt");
    const QString newName = m_version.fileName + QStringLiteral(".txt");
    const Expected<QString> oldPath = FS::confinedPath(folder, oldName);
    const Expected<QString> newPath = FS::confinedPath(folder, newName);
    // A config already present under the new name is kept: when b.zip replaces a.zip, a.zip.txt
    // becomes b.zip.txt only if no b.zip.txt exists.
    if (!oldPath || !newPath || !QFile::exists(*oldPath) || QFile::exists(*newPath))
        return;
    if (!QFile::rename(*oldPath, *newPath))
        addWarning(tr("Failed to rename shader config from '%1' to '%2'").arg(oldName, newName));
}
