#include "ui/dialogs/ProgressDialog.h"

#include "core/tasks/Task.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ProgressDialog::ProgressDialog(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    m_skip = new QPushButton(this);
    m_skip->setVisible(false);
    layout->addWidget(m_skip, 0, Qt::AlignRight);
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_task)
            m_task->abort();
    });
}

void ProgressDialog::showSkipButton(const QString &label)
{
    m_skip->setText(label);
    m_skip->setEnabled(true);
    m_skip->setVisible(true);
}

bool ProgressDialog::runTaskModal(Task *task)
{
    m_task = task;
    connect(task, &Task::status, m_status, &QLabel::setText);
    connect(task, &Task::progress, this, [this](qint64 current, qint64 total) {
        // The bar takes int ranges; show the share of a large total.
        const int scaledTotal = total > 0 ? 1000 : 0;
        m_progress->setRange(0, scaledTotal);
        m_progress->setValue(total > 0 ? int(current * 1000 / total) : 0);
    });
    connect(task, &Task::finished, this, [this, task] { done(task->wasSuccessful() ? Accepted : Rejected); });
    // Started from the dialog's own loop, so a task that ends at once still finds it running.
    if (!task->isRunning())
        QTimer::singleShot(0, task, &Task::start);
    exec();
    m_task = nullptr;
    return task->wasSuccessful();
}
