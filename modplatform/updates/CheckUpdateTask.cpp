#include "modplatform/updates/CheckUpdateTask.h"

#include "minecraft/mod/Mod.h"
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/resources/ResourceFolderModel.h"

#include <QTimer>

CheckUpdateTask::CheckUpdateTask(QList<Resource::Ptr> resources, QList<Version> gameVersions,
                                 QList<ModPlatform::ModLoaderType> loaders, ResourceFolderModel *model,
                                 QList<ModPlatform::IndexedVersionType> releaseTypes)
    : Task(true),
      m_resources(std::move(resources)),
      m_gameVersions(std::move(gameVersions)),
      m_loaderList(std::move(loaders)),
      m_resourceModel(model),
      m_releaseTypes(std::move(releaseTypes))
{
    qRegisterMetaType<PackDependency::Ptr>();
}

CheckUpdateTask::~CheckUpdateTask()
{
    // A dialog closed during the check releases it: the running job must not call back into a
    // check that is gone, and the caller still hears the end.
    if (m_job)
        disconnect(m_job.get(), nullptr, this, nullptr);
    if (isRunning()) {
        m_stopping = true;
        stopJob();
        emitAborted();
    }
}

bool CheckUpdateTask::abort()
{
    if (!isRunning())
        return false;
    // What the stopped job reports on its way out (a hasher's failure) is no failure of the check.
    m_stopping = true;
    stopJob();
    // A job that could not be stopped is left to end unheard.
    if (isRunning())
        emitAborted();
    return true;
}

void CheckUpdateTask::stopJob()
{
    const Task::Ptr job = m_job;
    if (job && job->isRunning())
        job->abort();
}

void CheckUpdateTask::failCheck(const QString &reason)
{
    if (!isRunning() || m_stopping)
        return;
    emitFailed(reason);
    // Called from inside a signal of the job itself, so the job is stopped once that returns.
    if (const Task::Ptr job = m_job; job && job->isRunning())
        QTimer::singleShot(0, job.get(), [job] {
            if (job->isRunning())
                job->abort();
        });
}

void CheckUpdateTask::runJob(const Task::Ptr &job, std::function<void()> onSucceeded,
                             std::function<void(const QString &reason)> onFailed)
{
    Task *raw = job.get();
    m_job = job;
    const auto current = [this, raw] { return isRunning() && !m_stopping && m_job.get() == raw; };
    connect(raw, &Task::succeeded, this, [current, next = std::move(onSucceeded)] {
        if (current())
            next();
    });
    connect(raw, &Task::failed, this, [current, next = std::move(onFailed)](const QString &reason) {
        if (current())
            next(reason);
    });
    connect(raw, &Task::aborted, this, [this, current] {
        if (current())
            emitAborted();
    });
    connect(raw, &Task::stepProgress, this, &Task::stepProgress);
    connect(raw, &Task::details, this, &Task::details);
    job->start();
}

void CheckUpdateTask::reportFailed(Resource *resource, const QString &reason, const QUrl &recoverUrl)
{
    qDebug().noquote() << "No update for" << resource->name() << "-" << reason;
    emit checkFailed(resource, reason, recoverUrl);
}

void CheckUpdateTask::dropUnrecorded()
{
    m_resources.removeAll(nullptr);
    m_resources.removeIf([this](const Resource::Ptr &resource) {
        if (resource->metadata())
            return false;
        reportFailed(resource.get(), tr("The resource has no metadata, so its platform is not known."));
        return true;
    });
}

QString CheckUpdateTask::nameOf(const Resource &resource)
{
    // The record keeps the project's own title; the file's stem ("quickstacks-1.0.0") names no
    // mod a user knows, and this name is also written into the record of the update.
    if (resource.metadata() && !resource.metadata()->name.isEmpty())
        return resource.metadata()->name;
    return resource.name();
}

QString CheckUpdateTask::oldVersionOf(const Resource &resource)
{
    const QString stored = resource.metadata() ? resource.metadata()->versionNumber : QString();
    if (!stored.isEmpty())
        return stored;
    return isMissing(resource) ? tr("Not installed") : tr("Unknown");
}

QString CheckUpdateTask::unavailableReason(const Resource &resource)
{
    if (dynamic_cast<const Mod *>(&resource))
        return tr("No valid version found for this resource. It's probably unavailable for the current game "
                  "version / mod loader.");
    return tr("No valid version found for this resource. It's probably unavailable for the current game version.");
}
