#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "meta/BaseEntity.h"
#include "net/NetJob.h"

#include <QString>

namespace Meta {

// Loads one metadata entity: from its mirror file when that is good enough for the mode, else
// from the service through the download cache, which replaces the mirror file only with a
// document that passed its checksum and parsed. Made by BaseEntity::makeLoadTask only.
class BaseEntityLoadTask : public Task {
    Q_OBJECT

public:
    // The entity owns this task through its current load task.
    BaseEntityLoadTask(BaseEntity *entity, NetworkMode mode, bool forceUpdate);

    bool isAbortable() const override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    // Reads, checks and parses the mirror file; matches tells whether it has the expected
    // checksum.
    Expected<void> loadLocalCopy(const QString &path, bool &matches);
    void startDownload();
    void downloadSucceeded();
    void failNamingFile(const QString &reason);

    BaseEntity *m_entity; // not owned
    NetworkMode m_mode;
    bool m_forceUpdate;
    NetJob::Ptr m_job;
};

} // namespace Meta
