#pragma once

#include "net/SerialWorker.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Net {

class LockedWake;

// The file work of one download job, shared by its file sinks: the bodies they write whole,
// the hashing of their validators and the renames run here one after another on one worker, and
// the folders the files go to are made once, not once per file. Lives on the job's thread; a
// sink alone makes one of its own.
//
// What waits for the queue is bounded for the whole job, not per transfer: the job runs several
// transfers through this one queue, and a bound for each would be multiplied by their number.
// Past the bound every transfer that hands over more waits until the queue has worked the
// backlog down; then all of them read on.
class FileWriter {
public:
    FileWriter();
    ~FileWriter();

    SerialWorker &worker() { return m_worker; }

    // Owner's thread: counts `bytes` handed to the queue. True when the backlog is past its
    // bound: the transfer that gave them reads no more until the wake it leaves with
    // wakeAfterCatchUp() runs.
    bool handOver(qint64 bytes);
    // Owner's thread: whether the backlog is past its bound now. A transfer asks before it reads:
    // one that read first would hand its piece over anyway, and with six of them that is six
    // pieces past the bound.
    bool isStalled();
    // From a task on the queue, once it is done with `bytes` handed over (written, or skipped
    // for a cancelled or failed transfer). Every handOver() is matched by one of these.
    void workedOff(qint64 bytes);
    // Owner's thread: `wake` runs once, on this thread, when the backlog is worked down.
    void wakeAfterCatchUp(std::function<void()> wake);

    // Makes the folder that holds `file` unless this writer made or found it before; false when
    // it cannot be made. Each folder is looked at once.
    bool makeParentFolder(const QString &file);
    // Whether nothing but this writer's own files can stand at `file`: its folder did not exist
    // before this writer made it, and no folder this writer made has its name. Such a file
    // needs no look at the disk of its own.
    bool ownsPlaceOf(const QString &file) const;

private:
    void wakeWaiting();

    std::mutex m_backlogMutex; // as the queue's: seen by a thread checker
    qint64 m_backlog = 0;
    // Past the bound, until the queue worked the backlog down; guarded by the mutex.
    bool m_stalled = false;
    std::vector<std::function<void()>> m_waiting;
    // Lives on the owner's thread; the queue tells it the backlog is worked down.
    std::unique_ptr<LockedWake> m_receiver;
    QSet<QString> m_folders;
    // The folders this writer made, and every path on the way to one of them below the nearest
    // folder that existed, each without its closing "/".
    QSet<QString> m_madeFolders;
    QSet<QString> m_madePaths;
    // Declared last: it goes first, after waiting for its task.
    SerialWorker m_worker;
};

} // namespace Net
