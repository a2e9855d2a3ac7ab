#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"
#include "minecraft/instances/tasks/InstanceTask.h"

#include <QTimer>

#include <chrono>

class InstanceList;
class SettingsObject;

// Runs one instance task in a fresh staging folder below ".tmp" of its instance root, mirrors its
// progress, and has the instance list move the finished folder into place. While something on
// the machine blocks that move, it is tried again after growing pauses (half a second, doubling,
// four retries) before the wrapper gives up; a move that cannot work (no room, a link in the way)
// fails at once. However the wrapper ends, the staging folder is gone.
class InstanceStaging : public Task {
    Q_OBJECT

public:
    // The steps of the pauses between commit attempts, in units (see setBackoffUnit).
    struct BackoffSeries {
        quint32 current = 1;
        quint32 start = 1;
        quint32 maximum = 16;
        quint32 factor = 2;

        // The current step; the following one grows by the factor, kept between start and maximum.
        quint32 next();
    };

    // Makes the staging folder at once and hands its path and the global settings to the task.
    // instanceList is not owned and must outlive the wrapper.
    InstanceStaging(InstanceList *instanceList, shared_qobject_ptr<InstanceTask> task, SettingsObject *globalSettings);
    // A task still running is aborted.
    ~InstanceStaging() override;

    // Null when the folder could not be made.
    QString stagingPath() const { return m_stagingPath; }
    InstanceTask *task() const { return m_child.get(); }
    // One step of the pauses; half a second unless a test wants it shorter.
    void setBackoffUnit(std::chrono::milliseconds unit) { m_backoffUnit = unit; }

    bool isAbortable() const override;
    QStringList warningList() const override;

public slots:
    bool abort() override;

private slots:
    void childSucceeded();
    void childFailed(const QString &reason);
    void childAborted();

protected:
    void executeTask() override;

private:
    const quint32 m_minBackoff = 1;
    const quint32 m_maxBackoff = 16;
    InstanceList *m_instanceList; // not owned
    BackoffSeries m_backoff;
    QString m_stagingPath;
    shared_qobject_ptr<InstanceTask> m_child;
    QTimer m_backoffTimer;
    std::chrono::milliseconds m_backoffUnit{500};
};
