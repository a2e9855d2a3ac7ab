#pragma once

#include "platform/MachineQueries.h"

// A computer whose memory, processor and display adapters the test chooses. Memory in MiB;
// 0 reads as "the system could not tell".
class FakeMachine : public MachineQueries {
public:
    MemoryReading totalMemory() const override { return reading(totalMiB); }
    MemoryReading availableMemory() const override { return reading(freeMiB); }
    AdapterReading displayAdapters() const override { return adapters; }
    QString processorName() const override { return processor; }

    quint64 totalMiB = 0;
    quint64 freeMiB = 0;
    QString processor;
    AdapterReading adapters{true, {}, {}};

private:
    static MemoryReading reading(quint64 mib)
    {
        if (mib == 0)
            return {std::nullopt, QStringLiteral("fake")};
        return {mib << 20, QStringLiteral("fake")};
    }
};
