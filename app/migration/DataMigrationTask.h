#pragma once

#include "core/files/FileCopy.h"
#include "core/tasks/Task.h"
#include "core/text/Filters.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

// Copies the chosen paths of an older launcher's data folder into ours: a dry run counts the
// entries, then the copy runs, both on the global thread pool, with the entry being copied as
// status. Waits for a running step when destroyed.
class DataMigrationTask : public Task {
    Q_OBJECT

public:
    // filter takes a path relative to the source folder; only accepted paths are copied.
    DataMigrationTask(const QString &sourceFolder, const QString &targetFolder, Filters::Filter filter);
    ~DataMigrationTask() override;

    // The status text of one copied entry: long names keep their start and end.
    static QString copyingStatus(const QString &relativeName);

protected:
    void executeTask() override;

protected slots:
    void dryRunFinished();
    void dryRunAborted();
    void copyFinished();
    void copyAborted();

private:
    void entryCopied(const QString &relativeName);

    FS::copy m_copy;
    int m_toCopy = 0;
    // Counted here, on the task's thread, one per notification: never read off the worker.
    int m_copied = 0;
    QFuture<bool> m_future;
    QFutureWatcher<bool> m_watcher;
};
