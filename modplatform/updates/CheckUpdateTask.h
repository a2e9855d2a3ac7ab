#pragma once

#include "core/tasks/Task.h"
#include "core/text/Version.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/Resource.h"
#include "modplatform/updates/PackDependency.h"
#include "modplatform/ResourceDownloadTask.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class ResourceFolderModel;

// Asks one mod platform whether newer acceptable versions of installed resources exist. Every
// resource handed over is either answered (a pack dependency, and an update record when there
// is an update) or reported through checkFailed; a request that failed is reported as such, never
// as "no update". The check ends once: aborted when aborted or destroyed while running, and then
// it starts nothing more. The resources must have metadata; they are held until the check goes.
// GUI thread.
class CheckUpdateTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<CheckUpdateTask>;

    struct UpdateCandidate {
        QString name;
        QString oldHash;
        QString oldVersion;
        QString newVersion;
        std::optional<ModPlatform::IndexedVersionType> newVersionType;
        QString changelog;
        ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::MODRINTH;
        ResourceDownloadTask::Ptr download;
        bool enabled = true;
    };

    // loaders: the instance's loaders, in the order they are to be tried; releaseTypes: the
    // release types a new version may have (empty: any). model: where updates are installed
    // (not owned).
    CheckUpdateTask(QList<Resource::Ptr> resources, QList<Version> gameVersions,
                    QList<ModPlatform::ModLoaderType> loaders, ResourceFolderModel *model,
                    QList<ModPlatform::IndexedVersionType> releaseTypes);
    ~CheckUpdateTask() override;

    bool isAbortable() const override { return true; }

    // After success: the updates found, moved out; the check keeps none.
    std::vector<UpdateCandidate> getUpdates() { return std::move(m_updates); }
    // After success: one record per resource the platform recognised.
    const QList<PackDependency::Ptr> &getDependencies() const { return m_dependencies; }

signals:
    // No acceptable version could be found for the resource; recoverUrl, when not empty, is an
    // http(s) page where the user can fetch the file by hand.
    void checkFailed(Resource *failed, const QString &reason, const QUrl &recoverUrl);

public slots:
    bool abort() override;

protected:
    void reportFailed(Resource *resource, const QString &reason, const QUrl &recoverUrl = {});
    // Runs a job on the check's behalf. Only the job last started may move the check on, and
    // only while the check runs: an aborted or ended check hears nothing more.
    void runJob(const Task::Ptr &job, std::function<void()> onSucceeded,
                std::function<void(const QString &reason)> onFailed);
    // Ends the check as failed once, and stops what still runs for it.
    void failCheck(const QString &reason);
    void stopJob();
    // Reports and leaves out the resources without metadata, which no platform can be asked about.
    void dropUnrecorded();

    // The project's name from the resource's record; without one, the resource's own name.
    static QString nameOf(const Resource &resource);
    // The installed version's text, or why there is none.
    static QString oldVersionOf(const Resource &resource);
    // Why nothing fitting was found for the resource.
    static QString unavailableReason(const Resource &resource);
    // A resource whose metadata file is there without its file.
    static bool isMissing(const Resource &resource) { return resource.indexState() == IndexState::IndexOnly; }

    QList<Resource::Ptr> m_resources;
    QList<Version> m_gameVersions;
    QList<ModPlatform::ModLoaderType> m_loaderList;
    QPointer<ResourceFolderModel> m_resourceModel; // not owned
    std::vector<UpdateCandidate> m_updates;
    QList<PackDependency::Ptr> m_dependencies;
    QList<ModPlatform::IndexedVersionType> m_releaseTypes;
    Task::Ptr m_job;
    bool m_stopping = false; // aborted or destroyed: the check ends as aborted, whatever comes
};
