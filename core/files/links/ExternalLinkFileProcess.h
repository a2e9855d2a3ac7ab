#pragma once

#include <QString>
#include <QThread>

namespace FS {

// The worker thread of a privileged link run: starts the link helper program (with
// administrator rights where the system has them), told to join the given local server, and
// waits for it to end, on this thread, so the thread that started the run never waits. The
// wait has a time limit, after which the helper is stopped.
class ExternalLinkFileProcess : public QThread {
    Q_OBJECT

public:
    ExternalLinkFileProcess(const QString &serverName, bool useHardLinks, const QString &helperPath, int timeoutMs,
                            QObject *parent);
    // Stops a helper still running and waits for the thread to end.
    ~ExternalLinkFileProcess() override;

    // Why the helper did not run to its end; empty when it did. Valid once processExited came.
    QString error() const { return m_error; }

    // The helper program beside this program.
    static QString defaultHelperPath();

signals:
    void processExited();

protected:
    void run() override;

private:
    // Fixed before the thread starts; the only values the two threads share.
    const QString m_serverName;
    const bool m_useHardLinks;
    const QString m_helperPath;
    const int m_timeoutMs;
    QString m_error;
};

} // namespace FS
