#pragma once

#include "core/tasks/Task.h"
#include "modplatform/modpacks/OldPackFiles.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// The last look of a Modrinth or CurseForge install at the files, on a worker: records the content
// of the override files this version placed in the staging folder (for the next update), and
// judges which files of the older version an update may take away. Aborting lets the worker
// stop early; the task waits for it when destroyed.
class PackFileCheck : public Task {
    Q_OBJECT

public:
    struct Placed {
        QString packFolder; // where the record goes
        QString gameFolder; // where the entries lie
        QStringList overrideEntries;
    };

    PackFileCheck(Placed placed, OldPackFiles oldFiles, QStringList removals);
    ~PackFileCheck() override;

    // After success: the removals that may go, to be looked at again right before the commit.
    const OldPackFiles::Judged &judged() const { return m_judged; }

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    struct Outcome {
        QString error;
        OldPackFiles::Judged judged;
    };

    void workDone();

    Placed m_placed;
    OldPackFiles m_oldFiles;
    QStringList m_removals;
    OldPackFiles::Judged m_judged;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
    QFuture<Outcome> m_work;
    QFutureWatcher<Outcome> m_watcher;
};
