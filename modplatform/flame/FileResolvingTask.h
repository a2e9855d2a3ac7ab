#pragma once

#include "core/tasks/Task.h"
#include "modplatform/ResourceAPI.h"
#include "modplatform/flame/PackManifest.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <functional>

namespace Flame {

// Turns the files of a CurseForge pack manifest, known only by project and file id, into full
// records: the platform's file record (name, address, hash) and its project record (name, links,
// kind). Runs the files request, then, for files CurseForge lets no other program download and
// only while the user allows it ("FallbackMRBlockedMods"), a Modrinth lookup of their SHA-1
// hashes for another address, then the projects request.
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
    using ReplyHandler = std::function<void(const QByteArray &reply, const TaskStepProgress::Ptr &step)>;
    using FailureHandler = std::function<void(const QString &reason, const TaskStepProgress::Ptr &step)>;

    void filesReceived(const QByteArray &reply);
    void lookUpOnModrinth(const QStringList &hashes);
    void modrinthReceived(const QByteArray &reply);
    void lookUpProjects();
    void projectsReceived(const QByteArray &reply);
    // Makes the job the current one, passes its progress on as one step record and starts it.
    void runJob(const ResourceAPI::BufferedJob &job, ReplyHandler onReply, FailureHandler onFailure);
    void failWithInvalidData(const QString &what, const QString &error);

    PackManifest m_manifest;
    NetJob::Ptr m_currentJob;
};

} // namespace Flame
