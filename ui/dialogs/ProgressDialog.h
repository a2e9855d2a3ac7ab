#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class Task;

// Runs one task in a modal dialog that shows its status and progress, and closes when the task
// ends.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent = nullptr);

    // Starts the task (not owned; it must outlive the call) once the dialog runs, and returns
    // when the task has ended: true when it succeeded.
    bool runTaskModal(Task *task);

private:
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
};
