#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/TaskStepProgress.h"

#include <QList>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <QUuid>

// The base of every long-running operation. A task is started with start(), runs executeTask()
// on the thread that started it and ends with exactly one of succeeded, failed or aborted, each
// followed by finished. An ended task may be started again. It is also a runnable, so a thread
// pool can run it; the pool never deletes it, its owner holds it.
class Task : public QObject, public QRunnable {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<Task>;

    enum class RunState : qint32 { Idle = 0, Running = 1, Succeeded = 2, Failed = 3, Aborted = 4 };
    Q_ENUM(RunState)

    // The debug flag enables the debug lines of the start and of the successful and aborted ends.
    explicit Task(bool debug = true);
    ~Task() override;

    virtual bool hasSeveralSteps() const { return false; }
    virtual QStringList warningList() const { return m_warnings; }
    virtual bool isAbortable() const { return m_abortable; }
    virtual QList<TaskStepProgress::Ptr> stepProgressList() const { return {}; }

    RunState runState() const { return m_state; }
    bool isRunning() const { return m_state == RunState::Running; }
    bool isFinished() const;
    bool wasSuccessful() const { return m_state == RunState::Succeeded; }
    QString failReason() const { return m_failReason; }
    QString statusText() const { return m_status; }
    QString detailsText() const { return m_details; }
    qint64 progressCurrent() const { return m_progress; }
    qint64 progressTotal() const { return m_progressTotal; }
    QUuid uuid() const { return m_uuid; }

    void addWarning(const QString &warning);

    // Class name, then in parentheses the object name (or the address), " ID: " and the uuid.
    QString identityText() const;

    // Makes this task show the other's status, details, progress and step records, now and from
    // now on. The end signals are left to the caller.
    void mirrorTask(Task *other);

    // Keeps a running task alive until it ends, for an owner that goes first while others may
    // still wait for the task's work; it is released when it ends. Does nothing for a task
    // that is not running. A task still held when the application quits or its object goes is
    // aborted and released then.
    static void holdUntilFinished(const Ptr &task);

signals:
    void started();
    void progress(qint64 current, qint64 total);
    void finished();
    void succeeded();
    void aborted();
    void failed(const QString &reason);
    void status(const QString &status);
    void details(const QString &details);
    void warningLogged(const QString &warning);
    void stepProgress(const TaskStepProgress &taskProgress);
    void abortStatusChanged(bool canAbort);
    void abortButtonTextChanged(const QString &text);

public slots:
    void run() override;
    virtual void start();
    virtual bool abort();
    void setAbortable(bool canAbort);
    void setAbortButtonText(const QString &text);

protected slots:
    virtual void emitSucceeded();
    virtual void emitAborted();
    virtual void emitFailed(const QString &reason = QString());
    virtual void propagateStepProgress(const TaskStepProgress &taskProgress);

public slots:
    void setStatus(const QString &status);
    void setDetails(const QString &details);
    void setProgress(qint64 current, qint64 total);

protected:
    // The body of the concrete task; it must end, at once or later, in emitSucceeded,
    // emitFailed or emitAborted.
    virtual void executeTask() = 0;

    // For a task whose failure was already logged as critical where it arose (a subtask's
    // failure, a request's own error line): its own failure line is then a warning, so one
    // failure makes one critical line in the log. Cleared on every start.
    void setFailureLoggedElsewhere() { m_failureLoggedElsewhere = true; }

    // Composite tasks reset the current value without a signal when they are refilled.
    qint64 m_progress = 0;
    qint64 m_progressTotal = 100;

private:
    RunState m_state = RunState::Idle;
    bool m_failureLoggedElsewhere = false;
    QStringList m_warnings;
    QString m_failReason = QStringLiteral("");
    QString m_status;
    QString m_details;
    bool m_debug;
    bool m_abortable = false;
    QUuid m_uuid;
};
