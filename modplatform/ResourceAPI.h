#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "modplatform/ModIndex.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>

// What local resources ask of a mod platform's web service.
class ResourceAPI {
public:
    virtual ~ResourceAPI() = default;

    struct ProjectInfo {
        Task::Ptr job;                                 // not started: the caller starts it
        std::shared_ptr<ModPlatform::IndexedPack> pack; // filled when the job succeeds
    };

    // The request for a project's record. A reply that does not describe a project fails the job.
    ProjectInfo projectInfoTask(const QString &projectId, bool fetchExtraInfo = false, bool asJob = true) const;

protected:
    virtual QUrl projectInfoUrl(const QString &projectId) const = 0;
    virtual ModPlatform::ResourceProvider provider() const = 0;
    // Fills pack from the service's reply.
    virtual Expected<void> loadProject(const QJsonObject &reply, ModPlatform::IndexedPack &pack) const = 0;
};
