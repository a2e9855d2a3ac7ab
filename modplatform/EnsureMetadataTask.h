#pragma once

#include "core/tasks/Task.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "minecraft/resources/Resource.h"
#include "modplatform/ResourceAPI.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// Finds out where resources that were put into a folder by hand came from: asks one platform
// which versions their hashes (Modrinth's sha512, CurseForge's fingerprint) belong to, fetches
// the projects of those versions and writes one metadata record per identified resource into
// the index folder. Every resource handed over is reported once, through metadataReady or
// metadataFailed; the task itself ends once: it succeeds when the platform answered (also when
// it knew none of the files), fails when a request failed or its reply could not be read, and
// ends aborted when aborted or destroyed while running. The resources are held until the task
// is destroyed, so a folder model that reloads meanwhile leaves nothing dangling. GUI thread; the
// replies are read on a worker, entry by entry, and what they held is applied here.
class EnsureMetadataTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<EnsureMetadataTask>;

    // A resource that is a folder or of no known kind is never hashed and never reported.
    EnsureMetadataTask(const Resource::Ptr &resource, const QDir &indexDir, ModPlatform::ResourceProvider provider);
    EnsureMetadataTask(const QList<Resource::Ptr> &resources, const QDir &indexDir,
                       ModPlatform::ResourceProvider provider);
    // Resources whose hashes are known (the platform's kind, as the hasher writes it).
    EnsureMetadataTask(const QMap<QString, Resource::Ptr> &resources, const QDir &indexDir,
                       ModPlatform::ResourceProvider provider);
    ~EnsureMetadataTask() override;

    // Computes the hashes; the creator runs it before this task. Null when nothing is hashed.
    Task::Ptr hashingTask() const { return m_hashingTask; }

    bool isAbortable() const override { return true; }

signals:
    // The resource now has a metadata record on this platform, and carries it.
    void metadataReady(Resource *resource);
    // No record could be made for the resource on this platform.
    void metadataFailed(Resource *resource);

public slots:
    bool abort() override;

protected slots:
    void executeTask() override;

private slots:
    void updateMetadata(ModPlatform::IndexedPack &pack, ModPlatform::IndexedVersion &ver, Resource *resource);
    void updateMetadataCallback(ModPlatform::IndexedPack &pack, Resource *resource);

private:
    // A running request and what it goes on with when it succeeded.
    struct Step {
        Task::Ptr job;
        std::function<void()> onSucceeded;
    };

    Task::Ptr makeHasher(const Resource::Ptr &resource);
    void enterPending(const QString &hash, const Resource::Ptr &resource);
    void emitReady(Resource *resource, QString hash = {});
    void emitFail(Resource *resource, QString hash = {}, bool keepPending = false);
    QString hashOf(const Resource *resource) const;
    QString platformName() const;

    // What a worker read of the version lookup's reply, in reply order: the version of each
    // hash it was asked about that reads. A hash left out is not known to the platform, or
    // (Modrinth) its entry did not read.
    struct FoundVersions {
        QList<QPair<QString, ModPlatform::IndexedVersion>> versions;
    };
    // What a worker read of a projects reply, in reply order: the pending hash each project is
    // for, and the project, or nothing when its entry did not read.
    struct FoundProject {
        QString hash;
        std::optional<ModPlatform::IndexedPack> pack;
    };
    using FoundProjects = QList<FoundProject>;

    // The version lookup, followed by the project step once its reply was read.
    Step versionsStep(const ResourceAPI::ReadingJob<FoundVersions> &lookup);
    Step modrinthVersionsTask();
    Step flameVersionsTask();
    void applyVersions(const FoundVersions &found);
    void startProjectsStep();
    QMap<QString, QString> projectMap() const;
    // The projects request, whose reply is read on a worker and then applied.
    Step projectsStep(const ResourceAPI::ReadingJob<FoundProjects> &request);
    Step modrinthProjectsTask(const QMap<QString, QString> &projects);
    Step flameProjectsTask(const QMap<QString, QString> &projects);
    Step singleProjectTask(const QMap<QString, QString> &projects);
    void readOneProject(ModPlatform::IndexedPack pack, const QMap<QString, QString> &projects);
    void applyProjects(const FoundProjects &found);
    // The readers of the replies: they run on a worker and touch only what they are given.
    static Expected<FoundVersions> readModrinthVersions(const QByteArray &reply, const QSet<QString> &asked,
                                                        const std::atomic_bool &stop);
    static Expected<FoundVersions> readFlameVersions(const QByteArray &reply, const QSet<QString> &asked,
                                                     const std::atomic_bool &stop);
    static Expected<FoundProjects> readModrinthProjects(const QByteArray &reply, const QMap<QString, QString> &projects,
                                                        const std::atomic_bool &stop);
    static Expected<FoundProjects> readFlameProjects(const QByteArray &reply, const QMap<QString, QString> &projects,
                                                     const std::atomic_bool &stop);
    void runStep(Step step);
    void failRemaining();
    void finishFailed(const QString &reason);

    QMap<QString, Resource::Ptr> m_pending; // hash → resource not reported yet
    QList<Resource::Ptr> m_resources;       // everything handed over, held until destruction
    QSet<const Resource *> m_reported;
    QDir m_indexDir;
    ModPlatform::ResourceProvider m_provider;
    QHash<QString, ModPlatform::IndexedVersion> m_foundVersions; // hash → version
    Task::Ptr m_hashingTask;
    Task::Ptr m_currentTask;
    QHash<QString, LocalResourceUpdateTask::Ptr> m_updateTasks;
    bool m_writeLock = false;
};
