#pragma once

#include <QByteArray>
#include <QFile>

// The most memory this process held since the last start(): Linux keeps the peak of the resident
// set and lets a process start it again from what it holds now, so a test in a program that ran
// others before it measures only its own work.
namespace PeakMemory {

inline qint64 statusKiB(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// False where the system keeps no such peak.
inline bool start()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && statusKiB("VmHWM:") >= 0;
}

// How far the peak rose above what was held at start(), in bytes.
inline qint64 growthSince(qint64 residentAtStart) { return (statusKiB("VmHWM:") - residentAtStart) * 1024; }

inline qint64 resident() { return statusKiB("VmRSS:"); }

} // namespace PeakMemory
