#include "minecraft/launch/steps/process/LaunchCommand.h"

#include "core/text/CommandLine.h"
#include "minecraft/launch/LaunchTask.h"

LaunchCommand::LaunchCommand(LaunchTask *parent, const QString &command, const QString &label)
    : LaunchStep(parent), m_command(command), m_label(label)
{
    if (BaseInstance *game = instance())
        m_process.setProcessEnvironment(game->launchEnvironment());
    connect(&m_process, &LoggedProcess::log, this, &LaunchStep::logLines);
    connect(&m_process, &LoggedProcess::stateChanged, this, &LaunchCommand::onState);
}

void LaunchCommand::setWorkdir(const QString &folder)
{
    m_process.setWorkingDirectory(folder);
}

void LaunchCommand::executeTask()
{
    // The words are expanded one by one, so a value holding blanks stays one argument and never
    // turns into more of the command. The instance's values are also in the command's
    // environment, where a script in apostrophes reads them.
    QStringList words = StringUtils::splitAndExpandArguments(m_command, m_process.processEnvironment());
    // Blanks or empty quotes are no words, and no words are no command, as an empty setting is.
    if (words.isEmpty()) {
        emit logLine(tr("%1 command is empty, skipping.").arg(m_label), MessageLevel::Launcher);
        emitSucceeded();
        return;
    }
    emit logLine(tr("Running %1 command: %2").arg(m_label, words.join(QLatin1Char(' '))), MessageLevel::Launcher);
    const QString program = words.takeFirst();
    m_process.start(program, words, QIODevice::ReadWrite);
}

void LaunchCommand::onState(LoggedProcess::State state)
{
    if (!isRunning())
        return;
    switch (state) {
    case LoggedProcess::Finished:
        if (m_process.exitCode() == 0) {
            emit logLine(tr("%1 command ran successfully.\n\n").arg(m_label), MessageLevel::Launcher);
            emitSucceeded();
            return;
        }
        [[fallthrough]];
    case LoggedProcess::FailedToStart:
    case LoggedProcess::Crashed:
    case LoggedProcess::Aborted: {
        const QString text = tr("%1 command failed with code %2.\n\n").arg(m_label).arg(m_process.exitCode());
        emit logLine(text, MessageLevel::Fatal);
        emitFailed(text);
        return;
    }
    default:
        return;
    }
}

bool LaunchCommand::abort()
{
    const auto state = m_process.state();
    if (state == LoggedProcess::Starting || state == LoggedProcess::Running)
        m_process.kill();
    return true;
}
