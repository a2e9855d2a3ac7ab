#pragma once

#include "java/tools/BaseExternalTool.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// A tool that attaches to the game's Java process while the launch waits. It answers with
// readyToLaunch (the game may go on) or abortLaunch (the launch is given up). A profiler
// destroyed while its program runs kills the program and waits for it.
class BaseProfiler : public BaseExternalTool {
    Q_OBJECT

public:
    using BaseExternalTool::BaseExternalTool;
    ~BaseProfiler() override;

signals:
    void readyToLaunch(const QString &message);
    void abortLaunch(const QString &message);

public slots:
    // The game's process id, written in decimal where a tool needs it.
    virtual void beginProfiling(qint64 processId) = 0;
    // Asks a running profiler program to close and gives up the launch; does nothing when none
    // runs.
    virtual void abortProfiling();

protected:
    // Starts the profiler program, which then reports through profilerStarted and
    // profilerFinished. A program that cannot start gives up the launch.
    void startProfilerProcess(const QString &program, const QStringList &arguments);

protected slots:
    virtual void profilerStarted() {}
    // A crash gives up the launch; a normal exit, whatever its code, says nothing.
    void profilerFinished(int exitCode, QProcess::ExitStatus status);

private:
    void profilerError(QProcess::ProcessError error);
    void releaseProcess();

    QProcess *m_profilerProcess = nullptr; // owned (child); null when no program runs
};
