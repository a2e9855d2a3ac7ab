#include "minecraft/launch/LaunchTask.h"

#include "minecraft/instances/BaseInstance.h"

namespace {

// The console is where the user looks when a launch stops: the reason goes there whichever step
// failed, unless the step wrote that very line just before. An abort was asked for, no failure.
void logFailure(LaunchLog &log, const LaunchStep *step, const QString &reason)
{
    if (step && step->runState() == Task::RunState::Aborted)
        return;
    const QString text = reason.trimmed();
    if (text.isEmpty())
        return;
    const shared_qobject_ptr<LogModel> model = log.model();
    const int rows = model->rowCount();
    if (rows > 0 && model->index(rows - 1).data().toString().trimmed() == log.censor(text))
        return;
    log.addLine(text, MessageLevel::Error);
}

} // namespace

LaunchTask::Ptr LaunchTask::makeForInstance(BaseInstance *instance)
{
    Ptr task(new LaunchTask(instance));
    instance->setRunning(true);
    return task;
}

LaunchTask::LaunchTask(BaseInstance *instance)
    : Task(true), m_instance(instance), m_log([this](LogModel &model) { configureLogModel(model); })
{
}

LaunchTask::~LaunchTask()
{
    // Cut off first: a step that ends as it is aborted must not run the launch's ending inside
    // this destructor.
    for (const LaunchStep::Ptr &step : std::as_const(m_steps))
        step->disconnect(this);
    if (LaunchStep *step = currentStep(); step && step->isRunning())
        step->abort();

    releaseRunningMark();
    // Whoever waits for the launch (a controller, the application) must hear of its end.
    if (isRunning()) {
        m_state = State::Aborted;
        Task::emitAborted();
    }
}

void LaunchTask::releaseRunningMark()
{
    if (!m_instance || !holdsRunningMark())
        return;
    // The instance replaced this task with a newer launch that still runs: the mark is its own.
    const LaunchTask *current = m_instance->launchTask();
    if (current && current != this && current->holdsRunningMark())
        return;
    m_instance->setRunning(false);
}

bool LaunchTask::holdsRunningMark() const
{
    if (isFinished())
        return false;
    // Aborted before it was started: the abort let go of the mark already.
    return !(m_state == State::Aborted && !isRunning());
}

void LaunchTask::addStepAtEnd(const LaunchStep::Ptr &step)
{
    m_steps.append(step);
}

void LaunchTask::addStepAtFront(const LaunchStep::Ptr &step)
{
    m_steps.prepend(step);
}

void LaunchTask::setCensorFilter(const QMap<QString, QString> &filter)
{
    m_log.setCensorFilter(filter);
}

QString LaunchTask::censorPrivateInfo(QString text) const
{
    return m_log.censor(std::move(text));
}

shared_qobject_ptr<LogModel> LaunchTask::ensureLogModel()
{
    return m_log.model();
}

// The settings are read once: a log does not change its limits halfway through a run.
void LaunchTask::configureLogModel(LogModel &model)
{
    if (!m_instance)
        return;
    SettingsObject *settings = m_instance->settingsObject();
    model.setLineLimit(BaseInstance::maxConsoleLines(settings));
    model.setStopOnOverflow(BaseInstance::stopOnConsoleOverflow(settings));
    model.setOverflowMessage(
        tr("Stopped watching the game log because the log length surpassed %1 lines or %2 characters.\n"
           "You may have to fix your mods because the game is still logging to files and likely wasting harddrive "
           "space at an alarming rate!")
            .arg(model.lineLimit())
            .arg(model.characterLimit()));
}

LaunchStep *LaunchTask::currentStep() const
{
    if (m_currentStep < 0 || m_currentStep >= m_steps.size())
        return nullptr;
    return m_steps.at(m_currentStep).get();
}

void LaunchTask::executeTask()
{
    // Aborted before it was started: no step runs, the task just ends.
    if (m_state == State::Aborted) {
        if (isRunning())
            emitAborted();
        return;
    }
    if (m_instance)
        m_instance->setCrashed(false);
    if (m_steps.isEmpty()) {
        m_state = State::Finished;
        emitSucceeded();
        return;
    }
    m_state = State::Running;
    onStepFinished();
}

void LaunchTask::onStepFinished()
{
    // A step that ends after the launch is over, or one that is not the current step, changes
    // nothing.
    if (!isRunning())
        return;
    if (m_currentStep == -1) {
        m_currentStep = 0;
        m_steps.at(0)->start();
        return;
    }

    LaunchStep *step = currentStep();
    if (!step || !step->isFinished())
        return;
    if (!step->wasSuccessful()) {
        finalizeSteps(false, step->failReason());
        return;
    }
    if (m_currentStep == m_steps.size() - 1) {
        finalizeSteps(true, QString());
        return;
    }
    ++m_currentStep;
    m_steps.at(m_currentStep)->start();
}

void LaunchTask::finalizeSteps(bool successful, const QString &error)
{
    // An event the game never finished writing is shown before the launch's own closing lines.
    m_log.flush();
    if (!successful)
        logFailure(m_log, currentStep(), error);
    for (int i = m_currentStep; i >= 0; --i)
        m_steps.at(i)->finalize();
    if (successful)
        emitSucceeded();
    else
        emitFailed(error);
}

void LaunchTask::onReadyForLaunch()
{
    m_state = State::Waiting;
    emit readyForLaunch();
}

void LaunchTask::onProgressReportingRequested()
{
    m_state = State::Waiting;
    emit requestProgress(currentStep());
}

void LaunchTask::proceed()
{
    if (m_state != State::Waiting)
        return;
    if (LaunchStep *step = currentStep())
        step->proceed();
}

bool LaunchTask::canAbort() const
{
    switch (m_state) {
    case State::NotStarted:
        return true;
    case State::Running:
    case State::Waiting: {
        const LaunchStep *step = currentStep();
        return step && step->isAbortable();
    }
    case State::Aborted:
    case State::Finished:
        return false;
    }
    return false;
}

bool LaunchTask::abort()
{
    switch (m_state) {
    case State::NotStarted:
        m_state = State::Aborted;
        if (isRunning())
            emitAborted();
        else if (m_instance)
            m_instance->setRunning(false);
        return true;
    case State::Running:
    case State::Waiting: {
        // The launch then ends through the step's own end.
        LaunchStep *step = currentStep();
        if (!step || !step->isAbortable() || !step->abort())
            return false;
        m_state = State::Aborted;
        return true;
    }
    case State::Aborted:
    case State::Finished:
        return true;
    }
    return true;
}

void LaunchTask::emitSucceeded()
{
    if (m_instance)
        m_instance->setRunning(false);
    Task::emitSucceeded();
}

void LaunchTask::emitFailed(const QString &reason)
{
    if (m_instance) {
        m_instance->setRunning(false);
        m_instance->setCrashed(true);
    }
    Task::emitFailed(reason);
}

void LaunchTask::emitAborted()
{
    if (m_instance)
        m_instance->setRunning(false);
    Task::emitAborted();
}

void LaunchTask::onLogLines(const QStringList &lines, MessageLevel defaultLevel)
{
    for (const QString &line : lines)
        onLogLine(line, defaultLevel);
}

void LaunchTask::onLogLine(const QString &line, MessageLevel defaultLevel)
{
    m_log.addLine(line, defaultLevel);
}

bool LaunchTask::parseLogLine(const QString &line, MessageLevel level)
{
    return m_log.parseLine(line, level);
}
