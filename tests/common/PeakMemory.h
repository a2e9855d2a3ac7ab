#pragma once

#include <QByteArray>
#include <QFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// Whether the memory freed is given back for reuse: AddressSanitizer keeps it aside for a while
// to catch late uses, so the peak there counts everything allocated.
constexpr bool freedMemoryIsReused()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// False where the peak says nothing of the memory a piece of work held at once: where the system
// keeps no such peak, or keeps freed memory aside.
inline bool start()
{
    if (!freedMemoryIsReused())
        return false;
#ifdef __GLIBC__
    // Memory freed by earlier work stays resident in the heap, where later work reuses it
    // without raising the peak: given back first, all that is taken again counts.
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && statusKiB("VmHWM:") >= 0;
}

// How far the peak rose above what was held at start(), in bytes.
inline qint64 growthSince(qint64 residentAtStart) { return (statusKiB("VmHWM:") - residentAtStart) * 1024; }

inline qint64 resident() { return statusKiB("VmRSS:"); }

} // namespace PeakMemory
