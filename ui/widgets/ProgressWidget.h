#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class Task;

// A label and a bar that follow one task; pages embed it to show their background jobs.
class ProgressWidget : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWidget(QWidget *parent = nullptr, bool showLabel = true);

    void setHideWhenInactive(bool hide) { m_hideWhenInactive = hide; }
    // Empty: the bar shows no text; otherwise QProgressBar's format (%p and the others).
    void setProgressFormat(const QString &format);

public slots:
    // Follows the task (not owned) from now on, and no longer the one followed before.
    void watch(Task *task);
    // Follows the task and starts it, once control returns to the event loop, unless it runs.
    void start(Task *task);
    void show();
    void hide();

private slots:
    void handleTaskFinish();
    void handleTaskStatus(const QString &status);
    void handleTaskProgress(qint64 current, qint64 total);
    void taskDestroyed();

private:
    QLabel *m_label = nullptr; // null when built without one
    QProgressBar *m_bar = nullptr;
    QPointer<Task> m_task; // not owned
    bool m_hideWhenInactive = false;
};
