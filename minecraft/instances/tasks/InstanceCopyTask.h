#pragma once

#include "core/files/FileTreeWalk.h"
#include "minecraft/instances/tasks/InstanceTask.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <atomic>
#include <memory>

class BaseInstance;

// What the user chose in the copy dialog.
struct InstanceCopyOptions {
    bool copySaves = true;
    bool keepPlayTime = true;
    bool copyGameOptions = true;
    bool copyResourcePacks = true;
    bool copyShaderPacks = true;
    bool copyServers = true;
    bool copyMods = true;
    bool copyScreenshots = true;
    bool useSymLinks = false;
    bool linkRecursively = false;
    // Counts only with linkRecursively.
    bool useHardLinks = false;
    // Counts only with linkRecursively and copySaves.
    bool dontLinkSaves = false;
    bool useClone = false;
};

// Makes a new instance from an existing one: copies its folder into the staging folder on a
// pool thread (or links or clones its files), leaving out what the user chose not to copy, then
// gives the copy its own identity. The task is never abortable from a progress dialog; abort()
// and the destructor stop the worker at its next file and wait for it, so the staging folder is
// never removed under a running copy.
class InstanceCopyTask : public InstanceTask {
    Q_OBJECT

public:
    // source is not owned and must outlive the task.
    InstanceCopyTask(BaseInstance *source, const InstanceCopyOptions &options);
    ~InstanceCopyTask() override;

    // The paths (relative to the instance folder) left out; empty when nothing is.
    QString filterText() const { return m_filterText; }

public slots:
    // Stops a running copy; the task then fails with the abort reason once the worker is done.
    bool abort() override;

protected:
    void executeTask() override;

private:
    // What the worker needs, copied so it never reads the task.
    struct Plan {
        QString source;
        QString destination;
        QString sourceSaves;
        FS::PathMatcher matcher;
        bool useSymLinks = false;
        bool useHardLinks = false;
        bool dontLinkSaves = false;
        bool linkRecursively = false;
        bool useClone = false;
    };
    // Reports the worker's progress to the task's thread.
    class Progress;

    static bool copyWork(const Plan &plan, const std::shared_ptr<std::atomic_bool> &cancelled, Progress &progress);
    static bool linkWork(const Plan &plan, const std::shared_ptr<std::atomic_bool> &cancelled, Progress &progress);
    void copyFinished();
    void recordLinkedSource(BaseInstance &copy);
    void stopWorker();

    BaseInstance *m_source; // not owned
    bool m_keepPlayTime;
    QString m_filterText;
    // The options and the matcher; the paths are filled in when the task starts.
    Plan m_plan;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QFuture<bool> m_future;
    QFutureWatcher<bool> m_watcher;
};
