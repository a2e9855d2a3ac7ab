/*
 * Turns the raw readings of a MachineQueries into MiB figures and display lines. Both memory
 * functions share toMiB() for the unit and the failure case; the adapter list tells a failed
 * enumeration from a single unreadable adapter.
 */
#include "core/MachineInfo.h"

#include <QDebug>

namespace MachineInfo {

namespace {

quint64 toMiB(const MachineQueries::MemoryReading &reading, const char *what)
{
    if (!reading.bytes) {
        qWarning().noquote() << QStringLiteral("Could not get %1:").arg(QLatin1String(what)) << reading.source;
        return 0;
    }
    // Shifting by 20 divides by 1048576 and drops the rest: 1610612735 bytes, one short of 1536
    // MiB, give 1535.
    return *reading.bytes >> 20;
}

} // namespace

quint64 physicalMemoryMiB(const MachineQueries &queries)
{
    return toMiB(queries.totalMemory(), "total RAM");
}

quint64 freeMemoryMiB(const MachineQueries &queries)
{
    return toMiB(queries.availableMemory(), "available RAM");
}

QStringList displayAdapterNames(const MachineQueries &queries)
{
    const MachineQueries::AdapterReading reading = queries.displayAdapters();
    if (!reading.listed) {
        qWarning().noquote() << "Could not list display adapters:" << reading.failure;
        // An empty list is left to mean that no adapter with a readable name was found.
        return {QStringLiteral("GPU discovery failed: ") + reading.failure};
    }

    QStringList names;
    for (const MachineQueries::Adapter &adapter : reading.adapters) {
        if (adapter.name.isEmpty()) {
            qWarning().noquote() << "Could not get display adapter description:" << adapter.failure;
            continue;
        }
        names.append(QStringLiteral("GPU: ") + adapter.name);
    }
    return names;
}

} // namespace MachineInfo
