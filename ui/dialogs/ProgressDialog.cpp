/*
 * Ties a Task to a dialog that shows its status, its overall progress and a bar per step until the
 * task ends. runTaskModal() blocks in exec() while openForTask() returns at once; both go through
 * watchTask(), which connects the task's signals and queues the start of an idle one. Success,
 * failure and abort signals close the dialog, whereas Escape, the window frame and the skip button
 * merely ask a running task to abort. When texts or visible parts change, fitToContents() resizes
 * the window around its centre.
 */
#include "ui/dialogs/ProgressDialog.h"

#include "core/tasks/Task.h"
#include "ui/widgets/SubTaskProgressBar.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <climits>

// Holds plain pointers to the widgets. The dialog owns them through Qt's parent chain, so
// destroying this struct frees none of them.
struct ProgressDialog::Ui {
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *globalStatusLabel = nullptr;
    QLabel *globalStatusDetailsLabel = nullptr;
    QProgressBar *globalProgressBar = nullptr;
    QScrollArea *taskProgressScrollArea = nullptr;
    QWidget *taskProgressContainer = nullptr;
    QVBoxLayout *taskProgressLayout = nullptr;
    QPushButton *skipButton = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("ProgressDialog"));
        dialog->resize(480, 210);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        policy.setHeightForWidth(dialog->sizePolicy().hasHeightForWidth());
        dialog->setSizePolicy(policy);
        dialog->setMinimumSize(480, 210);
        dialog->setSizeGripEnabled(true);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

        globalStatusLabel = new QLabel(dialog);
        globalStatusLabel->setObjectName(QStringLiteral("globalStatusLabel"));
        globalStatusLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        globalStatusLabel->setMinimumHeight(15);
        globalStatusLabel->setWordWrap(true);
        // Task texts name files, servers and packs: never markup.
        globalStatusLabel->setTextFormat(Qt::PlainText);
        horizontalLayout->addWidget(globalStatusLabel);

        globalStatusDetailsLabel = new QLabel(dialog);
        globalStatusDetailsLabel->setObjectName(QStringLiteral("globalStatusDetailsLabel"));
        globalStatusDetailsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        globalStatusDetailsLabel->setTextFormat(Qt::PlainText);
        horizontalLayout->addWidget(globalStatusDetailsLabel);
        // The status text takes the spare width, and the details keep to the right edge.
        horizontalLayout->setStretch(0, 1);
        verticalLayout->addLayout(horizontalLayout);

        globalProgressBar = new QProgressBar(dialog);
        globalProgressBar->setObjectName(QStringLiteral("globalProgressBar"));
        globalProgressBar->setEnabled(true);
        globalProgressBar->setMinimumHeight(24);
        verticalLayout->addWidget(globalProgressBar);

        taskProgressScrollArea = new QScrollArea(dialog);
        taskProgressScrollArea->setObjectName(QStringLiteral("taskProgressScrollArea"));
        taskProgressScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
        taskProgressScrollArea->setMinimumHeight(100);
        taskProgressScrollArea->setFrameShape(QFrame::StyledPanel);
        taskProgressScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        taskProgressScrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        taskProgressScrollArea->setWidgetResizable(true);
        // Created without a parent because setWidget() below hands it to the scroll area.
        taskProgressContainer = new QWidget();
        taskProgressContainer->setObjectName(QStringLiteral("taskProgressContainer"));
        taskProgressContainer->setGeometry(0, 0, 460, 108);
        taskProgressLayout = new QVBoxLayout(taskProgressContainer);
        taskProgressLayout->setObjectName(QStringLiteral("taskProgressLayout"));
        taskProgressLayout->setSpacing(2);
        taskProgressScrollArea->setWidget(taskProgressContainer);
        verticalLayout->addWidget(taskProgressScrollArea);

        skipButton = new QPushButton(dialog);
        skipButton->setObjectName(QStringLiteral("skipButton"));
        skipButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        verticalLayout->addWidget(skipButton);

        // Comes last because it writes into the labels and the button created above.
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(ProgressDialog::tr("Please wait..."));
        globalStatusLabel->setText(ProgressDialog::tr("Global Task Status..."));
        globalStatusDetailsLabel->setText(ProgressDialog::tr("Global Status Details..."));
        skipButton->setText(ProgressDialog::tr("Skip"));
    }
};

ProgressDialog::ProgressDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui>())
{
    ui->setupUi(this);
    // Connects the button's clicked signal to on_skipButton_clicked() by matching the object name
    // "skipButton". It must follow setupUi(), and renaming either side breaks the link without a
    // compile error.
    QMetaObject::connectSlotsByName(this);
    ui->taskProgressScrollArea->setHidden(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_QuitOnClose, true);
    ui->globalProgressBar->setMaximum(100);
    ui->globalProgressBar->setValue(0);
    // Centres the dialog on its parent while the skip button still counts towards the height; the
    // second call, after the button is hidden, refits around the centre found here.
    fitToContents(true);
    ui->skipButton->setEnabled(false);
    ui->skipButton->setVisible(false);
    fitToContents(false);
}

ProgressDialog::~ProgressDialog()
{
    // Cut here while ui still exists. QObject drops the connections by itself only after the
    // members are destroyed, and a slot run in between would use a dead ui.
    for (const QMetaObject::Connection &connection : std::as_const(m_taskConnections))
        disconnect(connection);
}

bool ProgressDialog::taskIsRunning() const
{
    return m_task && m_task->isRunning();
}

int ProgressDialog::runTaskOwned(std::unique_ptr<Task> task)
{
    // From here the task's life is tied to the dialog: it is deleted through the event loop after
    // the dialog is destroyed, not when the modal run returns, so the dialog can still use it
    // until then.
    Task *raw = task.release();
    connect(this, &QObject::destroyed, raw, &QObject::deleteLater);
    return runTaskModal(raw);
}

int ProgressDialog::runTaskModal(Task *task)
{
    // A null task counts as success, and nothing is shown.
    if (!task) {
        qDebug() << "Programmer error: Progress dialog created with null task.";
        return QDialog::Accepted;
    }
    // The task had already ended, so its outcome is returned without opening the dialog, which no
    // signal would close any more.
    if (!watchTask(task))
        return task->wasSuccessful() ? QDialog::Accepted : QDialog::Rejected;
    return exec();
}

void ProgressDialog::openForTask(Task *task)
{
    // A null or already ended task opens nothing.
    if (task && watchTask(task))
        open();
}

bool ProgressDialog::watchTask(Task *task)
{
    m_task = task;
    // Neither running nor idle means ended: false tells the caller not to open the dialog. An idle
    // task is started below, and a running one is joined midway.
    if (!task->isRunning() && task->runState() != Task::RunState::Idle)
        return false;

    // The handles are kept for the destructor. An aborted task only hides the dialog; that ends
    // the exec() loop with the result still at its initial value, Rejected. The skip button's
    // enabled state and text follow the task directly.
    m_taskConnections = {
        connect(task, &Task::started, this, &ProgressDialog::onTaskStarted),
        connect(task, &Task::failed, this, &ProgressDialog::onTaskFailed),
        connect(task, &Task::succeeded, this, &ProgressDialog::onTaskSucceeded),
        connect(task, &Task::status, this, &ProgressDialog::changeStatus),
        connect(task, &Task::details, this, &ProgressDialog::changeStatus),
        connect(task, &Task::stepProgress, this, &ProgressDialog::changeStepProgress),
        connect(task, &Task::progress, this, &ProgressDialog::changeProgress),
        connect(task, &Task::aborted, this, &QWidget::hide),
        connect(task, &Task::abortStatusChanged, ui->skipButton, &QWidget::setEnabled),
        connect(task, &Task::abortButtonTextChanged, ui->skipButton, &QAbstractButton::setText),
    };

    m_showsSubtasks = task->hasSeveralSteps();
    ui->taskProgressScrollArea->setHidden(!m_showsSubtasks);
    fitToContents(false);

    // A task joined midway has already sent some of its signals, so its present status and
    // progress are read once.
    if (task->isRunning()) {
        changeStatus(task->statusText());
        changeProgress(task->progressCurrent(), task->progressTotal());
    } else {
        // Started from the dialog's own loop: a task that ends at once still ends that loop.
        QMetaObject::invokeMethod(task, "start", Qt::QueuedConnection);
    }
    return true;
}

void ProgressDialog::onTaskStarted() {}

void ProgressDialog::onTaskFailed(const QString &)
{
    reject();
    hide();
}

void ProgressDialog::onTaskSucceeded()
{
    accept();
    hide();
}

void ProgressDialog::changeStatus(const QString &)
{
    // The argument is ignored because status and details share this slot; both texts are read from
    // the task.
    ui->globalStatusLabel->setText(m_task->statusText());
    ui->globalStatusLabel->adjustSize();
    ui->globalStatusDetailsLabel->setText(m_task->detailsText());
    ui->globalStatusDetailsLabel->adjustSize();
    fitToContents(false);
}

void ProgressDialog::changeProgress(qint64 current, qint64 total)
{
    // The maximum goes first, since QProgressBar ignores a value outside its range: with the old
    // maximum of 100, a value of 300 out of 500 would be dropped. A total of 0 gives the range 0
    // to 0, which Qt draws as a busy bar.
    ui->globalProgressBar->setMaximum(int(total));
    ui->globalProgressBar->setValue(int(current));
}

void ProgressDialog::changeStepProgress(const TaskStepProgress &taskProgress)
{
    // A step report reveals the step area even when the task had not announced several steps.
    m_showsSubtasks = true;
    if (ui->taskProgressScrollArea->isHidden()) {
        ui->taskProgressScrollArea->setHidden(false);
        fitToContents(false);
    }
    // Bars are found by the step's uuid, so later reports of a step update its bar instead of
    // adding another.
    SubTaskProgressBar *bar = m_taskBars.value(taskProgress.uuid);
    if (!bar) {
        bar = new SubTaskProgressBar(this);
        m_taskBars.insert(taskProgress.uuid, bar);
        ui->taskProgressLayout->addWidget(bar);
    }
    QProgressBar *progress = bar->progressBar();
    if (taskProgress.total > 0) {
        progress->setRange(0, INT_MAX);
        // The fraction is scaled to the full int range, so the totals themselves need not fit an
        // int: 1 of 4 gives 0.25 * 2147483647, cut to 536870911.
        progress->setValue(int(double(taskProgress.current) / double(taskProgress.total) * INT_MAX));
    } else {
        // Without a known total the empty range makes Qt show a busy bar.
        progress->setRange(0, 0);
    }
    bar->statusLabel()->setText(taskProgress.status);
    bar->statusDetailsLabel()->setText(taskProgress.details);
    // A finished step's bar is hidden but stays in the map.
    bar->setHidden(taskProgress.isDone());
}

void ProgressDialog::showSkipButton(const QString &label)
{
    // Neither default nor reachable by keyboard focus at first, so a stray Enter does not abort
    // the task; the Tab branch in keyPressEvent() lifts this.
    ui->skipButton->setAutoDefault(false);
    ui->skipButton->setDefault(false);
    ui->skipButton->setFocusPolicy(Qt::ClickFocus);
    ui->skipButton->setEnabled(true);
    ui->skipButton->setVisible(true);
    ui->skipButton->setText(label);
    fitToContents(false);
}

void ProgressDialog::on_skipButton_clicked(bool)
{
    if (ui->skipButton->isEnabled() && m_task)
        m_task->abort();
}

void ProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // While the button is shown, Escape acts like a click on it. The key is swallowed even when
    // the button is disabled, so it does not reject the dialog.
    if (!ui->skipButton->isHidden()) {
        if (event->key() == Qt::Key_Escape) {
            if (ui->skipButton->isEnabled() && m_task)
                m_task->abort();
            return;
        }
        if (event->key() == Qt::Key_Tab) {
            ui->skipButton->setFocusPolicy(Qt::StrongFocus);
            ui->skipButton->setFocus();
            ui->skipButton->setAutoDefault(true);
            ui->skipButton->setDefault(true);
            return;
        }
    }
    // Escape would reject the dialog and end its loop while the task still runs: the caller
    // would go on, and may release the task, under a task that has not ended. It gives up a task
    // that can be given up instead; the dialog closes when the task has ended.
    if (event->key() == Qt::Key_Escape && taskIsRunning()) {
        abortIfAbortable();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    if (taskIsRunning()) {
        // The window stays until the task reports its end; a task that cannot be aborted simply
        // runs on.
        event->ignore();
        abortIfAbortable();
        return;
    }
    QDialog::closeEvent(event);
}

// A task that waits on a server which never finishes its answer would otherwise hold the dialog
// open for good.
void ProgressDialog::abortIfAbortable()
{
    // Needs no null check because both callers have just seen taskIsRunning() return true, which
    // implies a task.
    if (m_task->isAbortable())
        m_task->abort();
}

void ProgressDialog::fitToContents(bool recentreOnParent)
{
    const QSize oldSize = size();
    const QPoint oldPos = pos();
    const int spacing = ui->verticalLayout->spacing();
    // Adds up the minimum heights of the visible parts and the gaps between them. The details
    // label sets no minimum and counts as 0, so with a spacing of 6 and the bar's 24 the sum is 12
    // + 0 + 24 + 6 = 42, which the floor below raises to 60.
    int minHeight = 2 * spacing + ui->globalStatusDetailsLabel->minimumHeight()
                    + ui->globalProgressBar->minimumHeight() + spacing;
    if (!ui->taskProgressScrollArea->isHidden())
        minHeight += ui->taskProgressScrollArea->minimumSizeHint().height() + spacing;
    if (!ui->skipButton->isHidden())
        minHeight += ui->skipButton->height() + spacing;
    setMinimumSize(480, qMax(minHeight, 60));
    adjustSize();

    int x = 0;
    int y = 0;
    const QWidget *parent = parentWidget();
    if (recentreOnParent && parent) {
        x = parent->x() + (parent->width() - width()) / 2;
        y = parent->y() + (parent->height() - height()) / 2;
    } else {
        // With an unchanged size the window is not moved, so frequent status updates leave it
        // where the user dragged it.
        if (size() == oldSize)
            return;
        // Keeps the old centre: growing from 200 to 260 in height moves the top edge up by 30.
        x = oldPos.x() + (oldSize.width() - width()) / 2;
        y = oldPos.y() + (oldSize.height() - height()) / 2;
    }
    // A dialog that grew on a small screen is never pushed off its top or left edge.
    move(x < 1 ? 0 : x, y < 1 ? 0 : y);
}
