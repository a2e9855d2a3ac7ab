/*
 * Carries an install from a running download to the finished instance. A subclass passes its job
 * to runDownload and, once that succeeds, its unpacking work to startExtraction; the watcher then
 * brings control back to extractFinished, which repairs permissions and runs the pack processor.
 * The flag m_downloadAbortable and the pointer m_downloadJob together decide whether abort can
 * act.
 */
#include "modplatform/technic/TechnicInstallTask.h"

#include "modplatform/technic/TechnicPackProcessor.h"
#include "net/WebUrl.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <utility>

namespace Technic {

TechnicInstallTask::TechnicInstallTask(QString gameVersion) : m_gameVersion(std::move(gameVersion))
{
    // Connected before a future is ever set, so that work which ends at once is still noticed.
    connect(&m_extractWatcher, &QFutureWatcher<Expected<void>>::finished, this, &TechnicInstallTask::extractFinished);
    connect(&m_extractWatcher, &QFutureWatcher<Expected<void>>::canceled, this, &TechnicInstallTask::extractAborted);
}

TechnicInstallTask::~TechnicInstallTask()
{
    if (m_extractFuture.isRunning())
        m_extractFuture.waitForFinished();
}

bool TechnicInstallTask::isAllowedArchiveAddress(const QUrl &url)
{
    return WebUrl::isHttpsOrLoopback(url);
}

bool TechnicInstallTask::abort()
{
    if (!m_downloadAbortable || !m_downloadJob)
        return false;
    return m_downloadJob->abort();
}

void TechnicInstallTask::runDownload(const NetJob::Ptr &job, bool showProgress)
{
    m_downloadJob = job;
    if (showProgress) {
        connect(job.get(), &Task::progress, this, &TechnicInstallTask::downloadProgressChanged);
        connect(job.get(), &Task::stepProgress, this, &TechnicInstallTask::propagateStepProgress);
    }
    // The reactions are in place before start, and a subclass must likewise connect succeeded
    // before it calls runDownload.
    connect(job.get(), &Task::failed, this, &TechnicInstallTask::downloadFailed);
    connect(job.get(), &Task::aborted, this, &TechnicInstallTask::downloadAborted);
    job->start();
}

void TechnicInstallTask::downloadProgressChanged(qint64 current, qint64 total)
{
    // Set by the first progress signal, which arrives only for jobs run with showProgress; until
    // then abort returns false.
    m_downloadAbortable = true;
    // The download fills the first half of the bar; it stays there while unpacking.
    setProgress(current / 2, total);
}

void TechnicInstallTask::downloadFailed(const QString &reason)
{
    m_downloadAbortable = false;
    releaseDownload();
    emitFailed(reason);
}

void TechnicInstallTask::downloadAborted()
{
    m_downloadAbortable = false;
    releaseDownload();
    emitAborted();
}

void TechnicInstallTask::startExtraction(std::function<Expected<void>()> work)
{
    // From here on abort is refused, as the unpacking has no way to be stopped midway.
    m_downloadAbortable = false;
    setStatus(tr("Extracting modpack"));
    m_extractFuture = QtConcurrent::run(std::move(work));
    m_extractWatcher.setFuture(m_extractFuture);
}

void TechnicInstallTask::extractAborted()
{
    emitFailed(tr("Instance import has been aborted."));
}

void TechnicInstallTask::extractFinished()
{
    // A cancelled future emits both canceled and finished: extractAborted has the failure to
    // report, and there is no result to read here.
    if (m_extractFuture.isCanceled())
        return;
    const Expected<void> result = m_extractFuture.result();
    if (!result) {
        emitFailed(tr("Failed to extract modpack: %1").arg(result.error()));
        return;
    }
    // Runs ahead of the processor, so that it finds files their owner can read and write.
    fixPermissions();

    // The processor lives only until this method returns, so its signals must be connected first
    // and come from within processPack.
    TechnicPackProcessor processor;
    connect(&processor, &TechnicPackProcessor::succeeded, this, &TechnicInstallTask::emitSucceeded);
    connect(&processor, &TechnicPackProcessor::failed, this, &TechnicInstallTask::emitFailed);
    processor.processPack(globalSettings(), composedName(), iconKey(), stagingPath(), m_gameVersion);
}

// Archives made on other systems may carry no rights for their owner. Links are neither followed
// nor changed: a link in a pack could otherwise hand this walk any file of the user's.
void TechnicInstallTask::fixPermissions()
{
    qDebug() << "Fixing permissions for extracted pack files...";
    QDirIterator it(stagingPath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        // The owner's rights: the "user" ones are what the running user may do, which for an
        // administrator hides a file its owner cannot write.
        QFileDevice::Permissions wanted = info.permissions();
        // A folder also needs the execute right, without which its owner cannot enter it. On Unix,
        // a folder of mode 0600 becomes 0700 and a file of mode 0444 becomes 0644; rights already
        // present are kept.
        if (info.isDir())
            wanted |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        else
            wanted |= QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (wanted == info.permissions())
            continue;
        // A failure here is only a warning, and the walk goes on with the next entry.
        if (QFile::setPermissions(path, wanted))
            qDebug() << "Fixed" << path;
        else
            addWarning(tr("Could not fix permissions for %1").arg(path));
    }
}

} // namespace Technic
