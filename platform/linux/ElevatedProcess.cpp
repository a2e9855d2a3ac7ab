#include "platform/ElevatedProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

namespace ElevatedProcess {

namespace {

QString elevatedProcessTr(const char *text)
{
    return QCoreApplication::translate("ElevatedProcess", text);
}

// How often the wait looks at the interruption request.
constexpr int pollMs = 100;

} // namespace

QString programFileName(const QString &baseName)
{
    return baseName;
}

QString runAndWait(const QString &program, const QStringList &arguments, int timeoutMs,
                   const std::function<bool()> &interrupted)
{
    // Linux has no elevation prompt: the helper runs with our own rights, which are the rights
    // a link needs here.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return elevatedProcessTr("Cannot start %1: %2").arg(program, process.errorString());

    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(pollMs))
            return {};
        if (deadline.hasExpired() || (interrupted && interrupted())) {
            process.kill();
            process.waitForFinished();
            if (deadline.hasExpired())
                return elevatedProcessTr("%1 did not finish within %2 seconds and was stopped").arg(program).arg(timeoutMs / 1000.0);
            return elevatedProcessTr("%1 was stopped before it finished").arg(program);
        }
    }
    return {};
}

} // namespace ElevatedProcess
