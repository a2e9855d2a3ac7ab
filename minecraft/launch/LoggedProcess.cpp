/*
 * Cuts the raw output of a child process into lines and follows its life through the QProcess
 * signals connected in the constructor. Bytes of either channel pass through splitLines, which
 * keeps unfinished text for the next read. When the child ends, on_exit reads the remaining
 * output, hands out the held ends of lines, logs the closing line and only then changes the state,
 * so a directly connected listener sees the final state after the last line.
 */
#include "minecraft/launch/LoggedProcess.h"

#include <QDebug>

#include <utility>

LoggedProcess::LoggedProcess(QStringConverter::Encoding encoding)
    : m_stdErr{QStringDecoder(encoding), {}}, m_stdOut{QStringDecoder(encoding), {}}
{
    connect(this, &QProcess::readyReadStandardOutput, this, &LoggedProcess::on_stdOut);
    connect(this, &QProcess::readyReadStandardError, this, &LoggedProcess::on_stdErr);
    connect(this, &QProcess::finished, this, &LoggedProcess::on_exit);
    connect(this, &QProcess::errorOccurred, this, &LoggedProcess::on_error);
    connect(this, &QProcess::stateChanged, this, &LoggedProcess::on_stateChange);
}

LoggedProcess::~LoggedProcess()
{
    // QProcess's destructor may still report the child's end; this object's slots are gone by then.
    disconnect(this, nullptr, this, nullptr);
    // QProcess's destructor kills and waits only while the state is not NotRunning, so setting
    // that state here lets a detachable child live on.
    if (m_detachable)
        setProcessState(QProcess::NotRunning);
}

void LoggedProcess::kill()
{
    // Set before the kill, so that on_exit finds it however soon the end is reported.
    m_aborting = true;
    QProcess::kill();
}

void LoggedProcess::on_stdErr()
{
    emit log(splitLines(m_stdErr, readAllStandardError()), MessageLevel::StdErr);
}

void LoggedProcess::on_stdOut()
{
    emit log(splitLines(m_stdOut, readAllStandardOutput()), MessageLevel::StdOut);
}

QStringList LoggedProcess::splitLines(Channel &channel, const QByteArray &bytes)
{
    QString text = channel.held;
    channel.held.clear();
    if (channel.decoder.isValid())
        text += channel.decoder.decode(bytes);
    // Goes for every carriage return, not just one before a line feed: "a\rb" becomes "ab", and a
    // CRLF split over two reads leaves nothing behind.
    text.remove(u'\r');

    // The piece after the last line feed is unfinished. With "ab" held, "c\nde" gives the line
    // "abc" and holds "de"; text ending in a line feed holds an empty string. split returns at
    // least one piece, so takeLast always has one to take.
    QStringList lines = text.split(u'\n');
    channel.held = lines.takeLast();
    // A line that never ends (binary output, a runaway writer) must not grow without bound.
    while (channel.held.size() >= maxLineLength) {
        qsizetype cut = maxLineLength;
        // A surrogate pair must not be torn: if character 65535, counted from 0, is a high
        // surrogate, the piece ends before it and the pair opens the next one.
        if (channel.held.at(cut - 1).isHighSurrogate())
            --cut;
        lines.append(channel.held.left(cut));
        channel.held.remove(0, cut);
    }
    return lines;
}

// Output the child wrote just before it ended belongs before the closing line.
void LoggedProcess::drainOutput()
{
    const ProcessChannel channel = readChannel();
    // bytesAvailable counts only the current read channel, so each channel is selected before it
    // is asked, and the earlier choice is restored at the end.
    setReadChannel(StandardOutput);
    if (bytesAvailable() > 0)
        on_stdOut();
    setReadChannel(StandardError);
    if (bytesAvailable() > 0)
        on_stdErr();
    setReadChannel(channel);
}

// The last line of a child often has no line feed, and it is often the reason it crashed.
void LoggedProcess::flushHeldLines()
{
    if (!m_stdOut.held.isEmpty())
        emit log({std::exchange(m_stdOut.held, QString())}, MessageLevel::StdOut);
    if (!m_stdErr.held.isEmpty())
        emit log({std::exchange(m_stdErr.held, QString())}, MessageLevel::StdErr);
}

void LoggedProcess::on_exit(int exitCode, QProcess::ExitStatus status)
{
    m_exitCode = exitCode;
    drainOutput();
    flushHeldLines();

    // Tested first because a killed child may also arrive here as CrashExit.
    if (m_aborting) {
        emit log({tr("Process was killed by user.")}, MessageLevel::Error);
        changeState(Aborted);
    } else if (status == QProcess::CrashExit) {
        const QString line = exitCode == -1 ? tr("Process crashed.") : tr("Process crashed with exitcode %1.").arg(exitCode);
        emit log({line}, MessageLevel::Launcher);
        changeState(Crashed);
    } else {
        emit log({tr("Process exited with code %1.").arg(exitCode)}, MessageLevel::Launcher);
        changeState(Finished);
    }
}

void LoggedProcess::on_error(QProcess::ProcessError error)
{
    // Every other error ends in finished, reported by on_exit.
    if (error != QProcess::FailedToStart)
        return;
    emit log({tr("The process failed to start: %1").arg(errorString())}, MessageLevel::Fatal);
    changeState(FailedToStart);
}

void LoggedProcess::on_stateChange(QProcess::ProcessState state)
{
    switch (state) {
    case QProcess::Starting:
        if (m_state != NotRunning)
            qWarning() << "Wrong state change for process from state" << int(m_state) << "to" << int(Starting);
        changeState(Starting);
        break;
    case QProcess::Running:
        if (m_state != Starting)
            qWarning() << "Wrong state change for process from state" << int(m_state) << "to" << int(Running);
        changeState(Running);
        break;
    // This state alone does not tell how the child ended; on_exit and on_error set the closing
    // state.
    case QProcess::NotRunning:
        break;
    }
}

void LoggedProcess::changeState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}
