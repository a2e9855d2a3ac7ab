#pragma once

#include "core/tasks/TaskStepProgress.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QUuid>

#include <memory>

class SubTaskProgressBar;
class Task;

// The modal dialog through which windows run one task and wait for it: the task's status and
// details, a global bar, one bar per subtask that reports step progress, and a skip button when
// the caller offers one. While the task runs, closing it or Escape aborts the task when it can be
// aborted, and is refused otherwise.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent = nullptr);
    ~ProgressDialog() override;

    // Runs the task (not owned) under the dialog and returns the dialog's result: Accepted when
    // the task succeeded. A task that is not running is started once the dialog's loop runs; one
    // that has ended already is not shown and answers at once.
    int runTaskModal(Task *task);
    // As runTaskModal; the task is deleted (later) when the dialog goes.
    int runTaskOwned(std::unique_ptr<Task> task);
    // As runTaskModal, without waiting: the dialog opens window-modal and the caller goes on
    // from the task's own signals. A task that has ended already opens nothing.
    void openForTask(Task *task);
    // Offers the skip button with this label; it, or Escape, aborts the task while enabled.
    void showSkipButton(const QString &label);
    void fitToContents(bool recentreOnParent);

public slots:
    void onTaskStarted();
    void onTaskFailed(const QString &failure);
    void onTaskSucceeded();
    void changeStatus(const QString &status);
    void changeProgress(qint64 current, qint64 total);
    void changeStepProgress(const TaskStepProgress &taskProgress);

private slots:
    void on_skipButton_clicked(bool checked);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Ui;
    bool taskIsRunning() const;
    void abortIfAbortable();
    // Follows the task and starts it when idle; false when it has ended already.
    bool watchTask(Task *task);

    std::unique_ptr<Ui> ui;
    Task *m_task = nullptr; // not owned
    QList<QMetaObject::Connection> m_taskConnections;
    bool m_showsSubtasks = false;
    QHash<QUuid, SubTaskProgressBar *> m_taskBars;
};
