#pragma once

#include "core/tasks/Task.h"
#include "minecraft/modindex/ModIndex.h"

#include <QDir>

// Writes, or rewrites, the metadata record of one project and one chosen version of it into a
// resource folder's index folder. Runs on the thread of whoever starts it.
class LocalResourceUpdateTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<LocalResourceUpdateTask>;

    // Makes the index folder when it is missing.
    LocalResourceUpdateTask(const QDir &indexDir, const ModPlatform::IndexedPack &project,
                            const ModPlatform::IndexedVersion &version, bool updateLock = false);

    bool isAbortable() const override { return true; }

signals:
    // The index folder already held a record of this project: its name and file name, so that
    // a download can remove the file the earlier record named.
    void hasOldResource(const QString &name, const QString &fileName);

public slots:
    bool abort() override;

protected slots:
    void executeTask() override;

private:
    QDir m_indexDir;
    ModPlatform::IndexedPack m_project;
    ModPlatform::IndexedVersion m_version;
    bool m_updateLock;
};
