#include "net/sinks/FileWriter.h"

#include "core/files/FileSystem.h"
#include "net/LockedWake.h"

#include <QFileInfo>

#include <utility>

namespace Net {

namespace {

// Past this many bytes waiting for the queue the job's transfers stop reading; once it is down
// to the lower mark they read on. Each may still hand over what its reply holds (the network
// layer's bounded read buffer), so the memory of a job stays within about a megabyte whatever
// the number of transfers, and the queue still has work when they read on: half a megabyte is
// half a millisecond of writing to the page cache. Every byte held here is a byte the process's
// peak carries on top of what the network layer holds for the same transfers.
constexpr qint64 behindMark = 512 * 1024;
constexpr qint64 caughtUpMark = 128 * 1024;

// The folder part of a path, without its closing "/"; empty for a bare name.
QString folderOf(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : file.left(slash);
}

} // namespace

bool FileWriter::handOver(qint64 bytes)
{
    const std::lock_guard lock(m_backlogMutex);
    m_backlog += bytes;
    if (m_backlog > behindMark)
        m_stalled = true;
    return m_stalled;
}

bool FileWriter::isStalled()
{
    const std::lock_guard lock(m_backlogMutex);
    return m_stalled;
}

FileWriter::FileWriter() : m_receiver(std::make_unique<LockedWake>(m_backlogMutex, [this] { wakeWaiting(); })) {}

FileWriter::~FileWriter() = default;

void FileWriter::workedOff(qint64 bytes)
{
    QEvent *wake = nullptr;
    {
        const std::lock_guard lock(m_backlogMutex);
        m_backlog -= bytes;
        if (!m_stalled || m_backlog > caughtUpMark)
            return;
        m_stalled = false;
        wake = m_receiver->make();
    }
    // The receiver goes after the queue has run dry, and takes a wake not yet delivered along.
    m_receiver->send(wake);
}

void FileWriter::wakeAfterCatchUp(std::function<void()> wake)
{
    m_waiting.push_back(std::move(wake));
}

// The backlog may have passed the bound again before this wake arrived: then the waiting go on
// waiting for the wake of that stall.
void FileWriter::wakeWaiting()
{
    {
        const std::lock_guard lock(m_backlogMutex);
        if (m_stalled)
            return;
    }
    // A woken transfer may hand over more and wait again: it waits for the next wake.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &wake : waiting)
        wake();
}

bool FileWriter::makeParentFolder(const QString &file)
{
    const QString folder = folderOf(file);
    if (m_folders.contains(folder))
        return true;
    // The folders missing before, innermost first; the make below creates exactly these.
    QStringList missing;
    for (QString path = folder; !path.isEmpty() && !QFileInfo::exists(path); path = folderOf(path))
        missing.append(path);
    if (!FS::makeParentFolder(file))
        return false;
    m_folders.insert(folder);
    for (const QString &made : std::as_const(missing))
        m_madePaths.insert(made);
    if (!missing.isEmpty())
        m_madeFolders.insert(folder);
    return true;
}

bool FileWriter::ownsPlaceOf(const QString &file) const
{
    return m_madeFolders.contains(folderOf(file)) && !m_madePaths.contains(file);
}

} // namespace Net
