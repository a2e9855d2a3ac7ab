#pragma once

#include "core/QObjectPtr.h"
#include "core/logs/LogModel.h"
#include "core/logs/MessageLevel.h"
#include "core/tasks/Task.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/LaunchLog.h"
#include "minecraft/launch/LaunchStep.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

// One launch of one instance: an ordered list of steps run one after another, ended as one task.
// A step may pause the launch (readyForLaunch, requestProgress) until proceed is called. When
// the launch ends, every step that was started is finalized, the last started first. The task
// owns the launch log: every line of game output and of the steps becomes a censored, levelled
// line of its LogModel.
//
// The instance is marked running from the task's creation until the launch ends in any way, and
// crashed when it fails.
class LaunchTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<LaunchTask>;

    enum class State {
        NotStarted,
        Running, // a step runs
        Waiting, // the current step waits for proceed
        Aborted,
        Finished, // there were no steps
    };
    Q_ENUM(State)

    // A new task for the instance, which is marked running at once.
    static Ptr makeForInstance(BaseInstance *instance);
    // A task dropped before it ended stops its running step, and unless a newer launch of the
    // instance has taken over, the instance is no longer marked running. A running one then ends
    // aborted.
    ~LaunchTask() override;

    // Both only before the task starts.
    void addStepAtEnd(const LaunchStep::Ptr &step);
    void addStepAtFront(const LaunchStep::Ptr &step);
    const QList<LaunchStep::Ptr> &steps() const { return m_steps; }

    BaseInstance *instance() const { return m_instance; }
    State state() const { return m_state; }

    // Each key is replaced by its value in every line the log stores.
    void setCensorFilter(const QMap<QString, QString> &filter);
    QString censorPrivateInfo(QString text) const;

    // Created on the first call with the instance's console limits; later calls return it.
    shared_qobject_ptr<LogModel> ensureLogModel();

    // The game's process id, -1 while no game runs.
    qint64 pid() const { return m_pid; }
    void setPid(qint64 pid) { m_pid = pid; }

    // Lets the current step go on when the launch waits for it; otherwise nothing.
    void proceed();

    bool canAbort() const;
    bool isAbortable() const override { return canAbort(); }

signals:
    void readyForLaunch();
    void requestProgress(Task *step);

public slots:
    bool abort() override;
    void onLogLines(const QStringList &lines, MessageLevel defaultLevel = MessageLevel::Launcher);
    void onLogLine(const QString &line, MessageLevel defaultLevel = MessageLevel::Launcher);
    void onReadyForLaunch();
    void onStepFinished();
    void onProgressReportingRequested();

protected:
    explicit LaunchTask(BaseInstance *instance);

    void executeTask() override;
    // True when the line is raw output its channel's parser took.
    bool parseLogLine(const QString &line, MessageLevel level);

protected slots:
    void emitSucceeded() override;
    void emitFailed(const QString &reason = QString()) override;
    void emitAborted() override;

private:
    void finalizeSteps(bool successful, const QString &error);
    void configureLogModel(LogModel &model);
    LaunchStep *currentStep() const;
    // Between creation and the end of the launch, the instance is marked running for this task.
    bool holdsRunningMark() const;
    void releaseRunningMark();

    QPointer<BaseInstance> m_instance;
    LaunchLog m_log;
    QList<LaunchStep::Ptr> m_steps;
    int m_currentStep = -1;
    State m_state = State::NotStarted;
    qint64 m_pid = -1;
};
