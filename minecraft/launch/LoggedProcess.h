#pragma once

#include "core/logs/MessageLevel.h"

#include <QProcess>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

// A child process whose output arrives as whole text lines tagged with their channel (StdOut,
// StdErr), with a small state machine of its life and one closing line when it ends. Each
// channel keeps its own unfinished line, so the two never splice into each other; what is left
// of a line without a line feed comes out when the child ends, and a line that never ends is cut
// into pieces of maxLineLength characters.
// A detachable process leaves a running child alive when destroyed; otherwise the child is
// killed and waited for, as QProcess does.
class LoggedProcess : public QProcess {
    Q_OBJECT

public:
    enum State : qint32 {
        NotRunning = 0,
        Starting = 1,
        FailedToStart = 2,
        Running = 3,
        Finished = 4,
        Crashed = 5,
        Aborted = 6,
    };
    Q_ENUM(State)

    static constexpr qsizetype maxLineLength = qsizetype(1) << 16;

    explicit LoggedProcess(QStringConverter::Encoding encoding = QStringConverter::System);
    ~LoggedProcess() override;

    State state() const { return m_state; }
    int exitCode() const { return m_exitCode; }
    void setDetachable(bool detachable) { m_detachable = detachable; }

signals:
    void log(const QStringList &lines, MessageLevel level);
    void stateChanged(LoggedProcess::State state);

public slots:
    // The end is then reported as a kill by the user, whatever the system says.
    void kill();

private slots:
    void on_stdErr();
    void on_stdOut();
    void on_exit(int exitCode, QProcess::ExitStatus status);
    void on_error(QProcess::ProcessError error);
    void on_stateChange(QProcess::ProcessState state);

private:
    struct Channel {
        QStringDecoder decoder;
        QString held; // the unfinished last line
    };

    QStringList splitLines(Channel &channel, const QByteArray &bytes);
    void drainOutput();
    void flushHeldLines();
    void changeState(State state);

    Channel m_stdErr;
    Channel m_stdOut;
    State m_state = NotRunning;
    int m_exitCode = 0;
    bool m_aborting = false;
    bool m_detachable = false;
};
