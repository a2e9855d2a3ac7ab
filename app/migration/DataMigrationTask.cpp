/*
 * Control passes from slot to slot on the task's thread: starting the task launches the dry run,
 * its end launches the copy, and the end of that settles the task as succeeded, failed or aborted.
 * Copy operation, future and watcher are shared by both runs, so the second may start only after
 * the first has finished.
 */
#include "app/migration/DataMigrationTask.h"

#include <QtConcurrent>

namespace {

constexpr int longName = 50;
constexpr int keptStart = 20;
constexpr int keptEnd = 29;

} // namespace

DataMigrationTask::DataMigrationTask(const QString &sourceFolder, const QString &targetFolder,
                                     Filters::Filter filter)
    : Task(true), m_copy(sourceFolder, targetFolder)
{
    m_copy.setMatcher(std::move(filter));
    m_copy.setWhitelist(true);
}

DataMigrationTask::~DataMigrationTask()
{
    // The worker uses the copy operation, a member: it must end before the members go.
    m_watcher.disconnect(this);
    m_future.waitForFinished();
}

QString DataMigrationTask::copyingStatus(const QString &relativeName)
{
    QString name = relativeName;
    // Up to 50 characters stay whole; a name of 60 becomes its first 20, the ellipsis and its last
    // 29, again 50.
    if (name.size() > longName)
        name = name.left(keptStart) + QStringLiteral("…") + name.right(keptEnd);
    return tr("Copying %1…").arg(name);
}

void DataMigrationTask::executeTask()
{
    setStatus(tr("Scanning files..."));
    m_future = QtConcurrent::run([copy = &m_copy] { return copy->run(true); });
    connect(&m_watcher, &QFutureWatcher<bool>::finished, this, &DataMigrationTask::dryRunFinished);
    connect(&m_watcher, &QFutureWatcher<bool>::canceled, this, &DataMigrationTask::dryRunAborted);
    m_watcher.setFuture(m_future);
}

void DataMigrationTask::dryRunFinished()
{
    // The same watcher reports the copy next; left connected, this slot would run again at the
    // copy's end and start another one.
    m_watcher.disconnect(this);
    // A run that ended without storing a result is caught before result() asks for one.
    if (!m_future.isValid() || m_future.resultCount() == 0 || !m_future.result()) {
        emitFailed(tr("Failed to scan source path."));
        return;
    }
    m_toCopy = int(m_copy.copied());
    m_copied = 0;
    // Emitted on the worker, delivered here through the event queue.
    connect(&m_copy, &FS::copy::fileCopied, this, &DataMigrationTask::entryCopied);
    m_future = QtConcurrent::run([copy = &m_copy] { return copy->run(false); });
    connect(&m_watcher, &QFutureWatcher<bool>::finished, this, &DataMigrationTask::copyFinished);
    connect(&m_watcher, &QFutureWatcher<bool>::canceled, this, &DataMigrationTask::copyAborted);
    m_watcher.setFuture(m_future);
}

void DataMigrationTask::dryRunAborted()
{
    // A cancelled future also reports finished; dropping the connections keeps the task from
    // ending twice.
    m_watcher.disconnect(this);
    emitAborted();
}

void DataMigrationTask::entryCopied(const QString &relativeName)
{
    ++m_copied;
    setProgress(m_copied, m_toCopy);
    setStatus(copyingStatus(relativeName));
}

void DataMigrationTask::copyFinished()
{
    m_watcher.disconnect(this);
    if (m_future.resultCount() > 0 && m_future.result())
        emitSucceeded();
    else
        emitFailed(tr("Some paths could not be copied!"));
}

void DataMigrationTask::copyAborted()
{
    m_watcher.disconnect(this);
    emitAborted();
}
