/*
 * Builds the "jpenable" command line from the settings and leaves running it to BaseProfiler. The
 * port is kept in a member so that profilerStarted reports the one that was passed.
 */
#include "java/tools/JProfiler.h"

#include "platform/ElevatedProcess.h"

#include <QDir>

void JProfiler::beginProfiling(qint64 processId)
{
    // A value that is not a number becomes 0.
    m_listeningPort = setting(QStringLiteral("JProfilerPort")).toInt();
    const QStringList arguments{QStringLiteral("-d"), QString::number(processId), QStringLiteral("--gui"),
                                QStringLiteral("-p"), QString::number(m_listeningPort)};
    const QDir folder(setting(QStringLiteral("JProfilerPath")).toString());
    const QString program =
        folder.absoluteFilePath(QStringLiteral("bin/") + ElevatedProcess::programFileName(QStringLiteral("jpenable")));
    startProfilerProcess(program, arguments);
}

void JProfiler::profilerStarted()
{
    emit readyToLaunch(tr("Listening on port: %1").arg(m_listeningPort));
}
