/*
 * Mirrors one task's signals in a bar and an optional label. Starting a task goes through watching
 * it, so the connections exist before its first signal. Handlers check for the label, as it may
 * not have been built.
 */
#include "ui/widgets/ProgressWidget.h"

#include "core/tasks/Task.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressWidget::ProgressWidget(QWidget *parent, bool showLabel) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    if (showLabel) {
        m_label = new QLabel(this);
        m_label->setWordWrap(true);
        // Status and failure texts come from servers and files.
        m_label->setTextFormat(Qt::PlainText);
        layout->addWidget(m_label);
    }
    m_bar = new QProgressBar(this);
    m_bar->setMinimum(0);
    m_bar->setMaximum(100);
    layout->addWidget(m_bar);
    setLayout(layout);
}

void ProgressWidget::setProgressFormat(const QString &format)
{
    if (format.isEmpty()) {
        m_bar->setTextVisible(false);
        return;
    }
    m_bar->setTextVisible(true);
    m_bar->setFormat(format);
}

void ProgressWidget::watch(Task *task)
{
    if (!task)
        return;
    // Dropping the old connections first also keeps a task that is watched twice from being
    // handled twice.
    if (m_task)
        disconnect(m_task, nullptr, this, nullptr);
    m_task = task;
    connect(task, &Task::finished, this, &ProgressWidget::handleTaskFinish);
    connect(task, &Task::status, this, &ProgressWidget::handleTaskStatus);
    connect(task, &Task::progress, this, &ProgressWidget::handleTaskProgress);
    connect(task, &QObject::destroyed, this, &ProgressWidget::taskDestroyed);
    // A running task has already sent its started signal, so the widget shows itself now instead
    // of waiting for it.
    if (task->isRunning())
        show();
    else
        connect(task, &Task::started, this, &ProgressWidget::show);
}

void ProgressWidget::start(Task *task)
{
    if (!task)
        return;
    watch(task);
    if (!m_task->isRunning())
        QMetaObject::invokeMethod(m_task, "start", Qt::QueuedConnection);
}

void ProgressWidget::show()
{
    QWidget::show();
}

void ProgressWidget::hide()
{
    QWidget::hide();
}

void ProgressWidget::handleTaskFinish()
{
    // On success the label keeps the last status; only a failure replaces it with the reason.
    if (m_task && !m_task->wasSuccessful() && m_label)
        m_label->setText(m_task->failReason());
    if (m_hideWhenInactive)
        hide();
}

void ProgressWidget::handleTaskStatus(const QString &status)
{
    if (m_label)
        m_label->setText(status);
}

void ProgressWidget::handleTaskProgress(qint64 current, qint64 total)
{
    // The maximum goes first, because the bar ignores a value outside its range: with a maximum of
    // 100, a value of 3000 out of 5000 would be dropped.
    m_bar->setMaximum(int(total));
    m_bar->setValue(int(current));
}

void ProgressWidget::taskDestroyed()
{
    m_task = nullptr;
}
