#pragma once

#include "core/QObjectPtr.h"
#include "core/logs/MessageLevel.h"
#include "core/tasks/Task.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class BaseInstance;
class LaunchTask;

// One step of a launch. It belongs to one launch task for its whole life, writes to the launch
// log only through its logLine and logLines signals, and may pause the launch: after
// readyForLaunch or progressReportingRequest the launch waits until proceed is called.
// Concrete steps implement executeTask.
class LaunchStep : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<LaunchStep>;

    // Wires the step's signals to the parent. A parent that is destroyed first aborts the step
    // if it runs and cuts it off; m_parent is then null.
    explicit LaunchStep(LaunchTask *parent);

signals:
    void logLines(const QStringList &lines, MessageLevel level);
    void logLine(const QString &line, MessageLevel level);
    void readyForLaunch();
    void progressReportingRequest();

public slots:
    // The launch goes on after this step reported ready or asked for its progress to be shown.
    virtual void proceed() {}
    // Called once on every step that was started, when the whole launch ends, in reverse step
    // order; steps that left files for the game remove them here.
    virtual void finalize() {}

protected:
    // The parent task's instance; null once the parent or the instance is gone.
    BaseInstance *instance() const;

    QPointer<LaunchTask> m_parent;
};
