/*
 * Runs the hashing of a pack install on the global thread pool and turns its end into the task's
 * result. executeTask() starts the worker, which writes the record first and judges the removals
 * only if that succeeded; the watcher then calls workDone().
 */
#include "modplatform/modpacks/PackFileCheck.h"

#include "modplatform/modpacks/OverrideDigests.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <utility>

PackFileCheck::PackFileCheck(Placed placed, OldPackFiles oldFiles, QStringList removals)
    : Task(false), m_placed(std::move(placed)), m_oldFiles(std::move(oldFiles)),
      m_removals(std::move(removals))
{
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &PackFileCheck::workDone);
}

PackFileCheck::~PackFileCheck()
{
    // Disconnected before the wait, so the end of the work cannot call workDone() on an object
    // being destroyed.
    m_watcher.disconnect(this);
    *m_stop = true;
    m_work.waitForFinished();
}

bool PackFileCheck::abort()
{
    if (!isRunning())
        return false;
    // The worker ends soon after; its end reports the abort.
    *m_stop = true;
    return true;
}

void PackFileCheck::executeTask()
{
    setAbortable(true);
    setStatus(tr("Checking the files of the pack..."));
    *m_stop = false;
    // The worker gets copies and shares only the stop flag, so it never touches the task's
    // members.
    m_work = QtConcurrent::run(QThreadPool::globalInstance(), [placed = m_placed, oldFiles = m_oldFiles,
                                                               removals = m_removals, stop = m_stop] {
        Outcome outcome;
        if (const auto recorded =
                OverrideDigests::write(placed.packFolder, placed.gameFolder, placed.overrideEntries, *stop);
            !recorded) {
            outcome.error = recorded.error();
            return outcome;
        }
        outcome.judged = oldFiles.judge(removals, *stop);
        return outcome;
    });
    m_watcher.setFuture(m_work);
}

void PackFileCheck::workDone()
{
    // Tested first: a stopped write returns an error, which would otherwise be reported as a
    // failure.
    if (*m_stop) {
        emitAborted();
        return;
    }
    Outcome outcome = m_work.result();
    if (!outcome.error.isEmpty()) {
        emitFailed(outcome.error);
        return;
    }
    m_judged = std::move(outcome.judged);
    emitSucceeded();
}
