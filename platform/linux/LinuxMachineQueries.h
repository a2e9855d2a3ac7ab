#pragma once

#include "platform/MachineQueries.h"

// Memory from the kernel's meminfo file, the processor from its cpuinfo file, display adapters
// from its DRM class folder: every "cardN" entry is one adapter, named by its driver and PCI id.
class LinuxMachineQueries : public MachineQueries {
public:
    LinuxMachineQueries(const QString &meminfoPath = QStringLiteral("/proc/meminfo"),
                        const QString &drmClassPath = QStringLiteral("/sys/class/drm"),
                        const QString &cpuinfoPath = QStringLiteral("/proc/cpuinfo"));

    MemoryReading totalMemory() const override;
    MemoryReading availableMemory() const override;
    AdapterReading displayAdapters() const override;
    // The "model name" of the first processor in the kernel's cpuinfo file.
    QString processorName() const override;

private:
    MemoryReading readMeminfoField(const QByteArray &field) const;

    QString m_meminfoPath;
    QString m_drmClassPath;
    QString m_cpuinfoPath;
};
