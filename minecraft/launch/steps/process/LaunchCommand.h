#pragma once

#include "minecraft/launch/LaunchStep.h"
#include "minecraft/launch/LoggedProcess.h"

#include <QString>

// Runs one of the user's commands around the launch (pre-load, pre-launch, post-exit) with the
// instance's launch environment, its output going to the launch log. The launch goes on only
// when the command exits with code 0. Destroying the step ends a command that still runs.
class LaunchCommand : public LaunchStep {
    Q_OBJECT

public:
    // label names the command in the log ("Pre-Launch").
    LaunchCommand(LaunchTask *parent, const QString &command, const QString &label);

    void setWorkdir(const QString &folder);
    QString label() const { return m_label; }
    bool isAbortable() const override { return true; }

public slots:
    bool abort() override;
    void onState(LoggedProcess::State state);

protected:
    void executeTask() override;

private:
    LoggedProcess m_process;
    QString m_command;
    QString m_label;
};
