#pragma once

#include "core/tasks/Task.h"
#include "modplatform/ResourceAPI.h"
#include "modplatform/flame/PackManifest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>

namespace Flame {

// Turns the files of a CurseForge pack manifest, known only by project and file id, into full
// records: the platform's file record (name, address, hash) and its project record (name, links,
// kind). Runs the files request, then, for files CurseForge lets no other program download and
// only while the user allows it ("FallbackMRBlockedMods"), a Modrinth lookup of their SHA-1
// hashes for another address, then the projects request. Each reply is read on a worker, entry
// by entry, and applied on the task's thread.
class FileResolvingTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<FileResolvingTask>;
    using Files = QMap<qint32, FileRef>;

    explicit FileResolvingTask(PackManifest manifest);
    ~FileResolvingTask() override;

    bool isAbortable() const override { return true; }
    // The files by file id; complete once the task succeeded.
    Files results() const { return m_manifest.files; }

    // Whether a file record carries no address to download it from.
    static bool isBlocked(const ModPlatform::IndexedVersion &version);

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    using FailureHandler = std::function<void(const QString &reason)>;

    // What workers read of the three replies. Reading stops at the first entry of the files or
    // the projects reply that does not read; what was read before it is kept, with the reason.
    struct FilesReply {
        QList<ModPlatform::IndexedVersion> versions;
        QString unreadable;
    };
    struct ProjectsReply {
        QList<ModPlatform::IndexedPack> projects; // of files in the pack only
        QString unreadable;
    };
    using ModrinthAddresses = QHash<QString, QString>; // hash → Modrinth's download address

    static Expected<FilesReply> readFiles(const QByteArray &reply, const std::atomic_bool &stop);
    static Expected<ModrinthAddresses> readModrinthVersions(const QByteArray &reply,
                                                            const QMultiHash<QString, QString> &blockedNames,
                                                            const std::atomic_bool &stop);
    static Expected<ProjectsReply> readProjects(const QByteArray &reply, const QSet<qint32> &projectIds,
                                                const std::atomic_bool &stop);

    void filesReceived(const Expected<FilesReply> &reply);
    // blockedNames: the names of the files of each hash, for the log.
    void lookUpOnModrinth(const QStringList &hashes, const QMultiHash<QString, QString> &blockedNames);
    void modrinthReceived(const Expected<ModrinthAddresses> &addresses);
    void lookUpProjects();
    void projectsReceived(const Expected<ProjectsReply> &reply);
    // Makes the job the current one, passes its progress on as one step record and starts it.
    void runJob(const NetJob::Ptr &job, std::function<void()> onSucceeded, FailureHandler onFailure);

    PackManifest m_manifest;
    NetJob::Ptr m_currentJob;
};

} // namespace Flame
