/*
 * Runs at most one profiler program and turns its fate into an answer for the waiting launch.
 * startProfilerProcess lets go of an earlier process and connects the new one, whose signals lead
 * to the profilerStarted hook, or to abortLaunch after a crash or a failed start.
 */
#include "java/tools/BaseProfiler.h"

BaseProfiler::~BaseProfiler()
{
    if (m_profilerProcess) {
        // Killing the program emits finished, which must not reach an object that is being
        // destroyed.
        disconnect(m_profilerProcess, nullptr, this, nullptr);
        delete m_profilerProcess; // kills a running program and waits for it
    }
}

void BaseProfiler::abortProfiling()
{
    if (!m_profilerProcess)
        return;
    // This only asks the program to close; if it still runs when the deferred deletion comes,
    // QProcess kills it.
    m_profilerProcess->terminate();
    releaseProcess();
    emit abortLaunch(tr("Profiler aborted"));
}

void BaseProfiler::startProfilerProcess(const QString &program, const QStringList &arguments)
{
    releaseProcess();
    m_profilerProcess = new QProcess(this);
    m_profilerProcess->setProgram(program);
    m_profilerProcess->setArguments(arguments);
    connect(m_profilerProcess, &QProcess::started, this, &BaseProfiler::profilerStarted);
    connect(m_profilerProcess, &QProcess::finished, this, &BaseProfiler::profilerFinished);
    connect(m_profilerProcess, &QProcess::errorOccurred, this, &BaseProfiler::profilerError);
    m_profilerProcess->start();
}

void BaseProfiler::profilerFinished(int exitCode, QProcess::ExitStatus status)
{
    Q_UNUSED(exitCode)
    if (status == QProcess::CrashExit)
        emit abortLaunch(tr("Profiler aborted"));
    releaseProcess();
}

// Without an answer the launch would wait for a program that never came.
void BaseProfiler::profilerError(QProcess::ProcessError error)
{
    // A crash also arrives through finished, so answering it here would give up the launch twice.
    if (error != QProcess::FailedToStart || !m_profilerProcess)
        return;
    // Built before the release, which clears the pointer the text is read from.
    const QString message =
        tr("Could not start the profiler %1: %2").arg(m_profilerProcess->program(), m_profilerProcess->errorString());
    releaseProcess();
    emit abortLaunch(message);
}

void BaseProfiler::releaseProcess()
{
    if (!m_profilerProcess)
        return;
    disconnect(m_profilerProcess, nullptr, this, nullptr);
    // Deletion is deferred because this can run inside a signal of the process itself.
    m_profilerProcess->deleteLater();
    m_profilerProcess = nullptr;
}
