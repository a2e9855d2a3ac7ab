#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class Task;

// Runs one task in a modal dialog that shows its status and progress, and closes when the task
// ends.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent = nullptr);

    // Starts the task (not owned; it must outlive the call) once the dialog runs, unless it runs
    // already, and returns when the task has ended: true when it succeeded.
    bool runTaskModal(Task *task);
    // Shows the skip button with the label; pressing it aborts the task.
    void showSkipButton(const QString &label);

private:
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_skip = nullptr;
    Task *m_task = nullptr; // not owned; the task being run
};
