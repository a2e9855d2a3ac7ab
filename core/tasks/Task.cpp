#include "core/tasks/Task.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(taskLogC, "launcher.task")

// Records and states travel through queued connections when a task runs on a pool thread;
// queued slots looked up by signature need the types under exactly these names.
bool registerMetaTypes()
{
    qRegisterMetaType<TaskStepProgress>("TaskStepProgress");
    qRegisterMetaType<TaskStepState>("TaskStepState");
    return true;
}

// The tasks kept by holdUntilFinished, each once, until they end or the application goes.
QList<Task::Ptr> &heldTasks()
{
    static QList<Task::Ptr> held;
    return held;
}

// The application object the release is arranged for; null again once it has gone.
QPointer<QCoreApplication> &releaseArrangedFor()
{
    static QPointer<QCoreApplication> application;
    return application;
}

// A held task that never ends (a server that never answers) would outlive the application and
// its event loop. Each is aborted, so it ends as any other, and let go; one whose abort is refused
// is let go running, as the application goes all the same. Their deletion, posted to an event
// loop that may no longer run, is carried out here.
void releaseHeldTasks()
{
    QList<QPointer<Task>> released;
    // An abort may hold another task (an owner letting go of its part): taken until none is left.
    while (!heldTasks().isEmpty()) {
        const QList<Task::Ptr> held = std::exchange(heldTasks(), {});
        for (const auto &task : held) {
            released.append(task.get());
            if (task->isRunning())
                task->abort();
        }
    }
    for (const auto &task : std::as_const(released)) {
        if (task)
            QCoreApplication::sendPostedEvents(task, QEvent::DeferredDelete);
    }
}

void arrangeRelease()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || releaseArrangedFor() == application)
        return;
    releaseArrangedFor() = application;
    // In the program, while its services are still there; in any case as the application object
    // goes, which a test's application does without an event loop that quits.
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, &releaseHeldTasks);
    qAddPostRoutine(&releaseHeldTasks);
}

} // namespace

Task::Task(bool debug) : m_debug(debug), m_uuid(QUuid::createUuid())
{
    [[maybe_unused]] static const bool registered = registerMetaTypes();
    setAutoDelete(false);
}

Task::~Task()
{
    if (isRunning())
        qCWarning(taskLogC) << "Task" << identityText() << "disposed while running!";
}

bool Task::isFinished() const
{
    return m_state == RunState::Succeeded || m_state == RunState::Failed || m_state == RunState::Aborted;
}

void Task::addWarning(const QString &warning)
{
    qWarning() << warning;
    m_warnings.append(warning);
    emit warningLogged(warning);
}

QString Task::identityText() const
{
    QString name = objectName();
    if (name.isEmpty())
        name = QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    return QStringLiteral("%1(%2 ID: %3)")
        .arg(QString::fromLatin1(metaObject()->className()), name, m_uuid.toString(QUuid::WithoutBraces));
}

void Task::holdUntilFinished(const Ptr &task)
{
    if (!task || !task->isRunning())
        return;
    QList<Ptr> &held = heldTasks();
    if (held.contains(task))
        return;
    held.append(task);
    arrangeRelease();
    // The task owns the connection, so nothing is left behind when it goes.
    connect(
        task.get(), &Task::finished, task.get(),
        [ended = task.get()] { heldTasks().removeIf([ended](const Ptr &kept) { return kept.get() == ended; }); },
        Qt::SingleShotConnection);
}

void Task::mirrorTask(Task *other)
{
    connect(other, &Task::status, this, &Task::setStatus);
    connect(other, &Task::details, this, &Task::setDetails);
    connect(other, &Task::progress, this, &Task::setProgress);
    connect(other, &Task::stepProgress, this, &Task::propagateStepProgress);

    setStatus(other->statusText());
    setDetails(other->detailsText());
    setProgress(other->progressCurrent(), other->progressTotal());
    const auto records = other->stepProgressList();
    for (const auto &record : records)
        propagateStepProgress(*record);
}

void Task::run()
{
    start();
}

void Task::start()
{
    switch (m_state) {
    case RunState::Idle:
        if (m_debug)
            qCDebug(taskLogC) << "Task" << identityText() << "starting for the first time";
        break;
    case RunState::Running:
        if (m_debug)
            qCWarning(taskLogC) << "The launcher tried to start task" << identityText()
                                << "while it was already running!";
        return;
    case RunState::Succeeded:
        if (m_debug)
            qCDebug(taskLogC) << "Task" << identityText() << "restarting for after succeeding at first";
        break;
    case RunState::Failed:
        if (m_debug)
            qCDebug(taskLogC) << "Task" << identityText() << "restarting for after failing at first";
        break;
    case RunState::Aborted:
        if (m_debug)
            qCDebug(taskLogC) << "Task" << identityText() << "restarting for after being aborted by user";
        break;
    }
    m_state = RunState::Running;
    m_failureLoggedElsewhere = false;
    emit started();
    executeTask();
}

bool Task::abort()
{
    if (isAbortable() && isRunning())
        emitAborted();
    return isAbortable();
}

void Task::setAbortable(bool canAbort)
{
    m_abortable = canAbort;
    emit abortStatusChanged(canAbort);
}

void Task::setAbortButtonText(const QString &text)
{
    emit abortButtonTextChanged(text);
}

// The state changes before any signal, so receivers of the specific end signal already see
// the final state, and finished always comes last.
void Task::emitSucceeded()
{
    if (!isRunning()) {
        qCCritical(taskLogC) << "Task" << identityText() << "succeeded while not running!!!!";
        return;
    }
    m_state = RunState::Succeeded;
    if (m_debug)
        qCDebug(taskLogC) << "Task" << identityText() << "succeeded";
    emit succeeded();
    emit finished();
}

void Task::emitAborted()
{
    if (!isRunning()) {
        qCCritical(taskLogC) << "Task" << identityText() << "aborted while not running!!!!";
        return;
    }
    m_state = RunState::Aborted;
    m_failReason = tr("Aborted");
    if (m_debug)
        qCDebug(taskLogC) << "Task" << identityText() << "aborted.";
    emit aborted();
    emit finished();
}

void Task::emitFailed(const QString &reason)
{
    if (!isRunning()) {
        qCCritical(taskLogC) << "Task" << identityText() << "failed while not running!!!!:" << reason;
        return;
    }
    m_state = RunState::Failed;
    m_failReason = reason;
    if (m_failureLoggedElsewhere)
        qCWarning(taskLogC) << "Task" << identityText() << "failed:" << reason;
    else
        qCCritical(taskLogC) << "Task" << identityText() << "failed:" << reason;
    emit failed(reason);
    emit finished();
}

void Task::propagateStepProgress(const TaskStepProgress &taskProgress)
{
    emit stepProgress(taskProgress);
}

void Task::setStatus(const QString &newStatus)
{
    if (newStatus == m_status)
        return;
    m_status = newStatus;
    emit status(m_status);
}

void Task::setDetails(const QString &newDetails)
{
    if (newDetails == m_details)
        return;
    m_details = newDetails;
    emit details(m_details);
}

void Task::setProgress(qint64 current, qint64 total)
{
    if (current == m_progress && total == m_progressTotal)
        return;
    m_progress = current;
    m_progressTotal = total;
    emit progress(m_progress, m_progressTotal);
}
