/*
 * Runs the link helper on a thread of its own. The constructor fixes the values, run() passes them
 * on as arguments and blocks until the helper call returns, and processExited then tells the owner
 * that error() can be read.
 */
#include "core/files/links/ExternalLinkFileProcess.h"

#include "core/BuildInfo.h"
#include "platform/ElevatedProcess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

namespace FS {

ExternalLinkFileProcess::ExternalLinkFileProcess(const QString &serverName, bool useHardLinks,
                                                 const QString &helperPath, int timeoutMs, QObject *parent)
    : QThread(parent),
      m_serverName(serverName),
      m_useHardLinks(useHardLinks),
      m_helperPath(helperPath.isEmpty() ? defaultHelperPath() : helperPath),
      m_timeoutMs(timeoutMs)
{
}

ExternalLinkFileProcess::~ExternalLinkFileProcess()
{
    // run() gives the helper call a check for this request; without it, wait() could last until
    // the time limit.
    requestInterruption();
    wait();
}

QString ExternalLinkFileProcess::defaultHelperPath()
{
    const QString baseName = BuildInfo::current().applicationName + QStringLiteral("_filelink");
    return QDir(QCoreApplication::applicationDirPath()).filePath(ElevatedProcess::programFileName(baseName));
}

void ExternalLinkFileProcess::run()
{
    // The server name is made of letters, digits and '_', so it needs no quoting anywhere.
    const QStringList arguments{QStringLiteral("-s"), m_serverName, QStringLiteral("-H"),
                                m_useHardLinks ? QStringLiteral("true") : QStringLiteral("false")};
    qDebug() << "Running:" << m_helperPath << arguments.join(QLatin1Char(' '));
    // Stored before processExited is emitted, so whoever handles the signal reads the final text.
    m_error = ElevatedProcess::runAndWait(m_helperPath, arguments, m_timeoutMs,
                                          [this] { return isInterruptionRequested(); });
    if (!m_error.isEmpty())
        qWarning() << "Link helper:" << m_error;
    qDebug() << "Process exited";
    emit processExited();
}

} // namespace FS
