#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What the operating system tells about the computer's memory, processor and display adapters. One
// implementation per system, picked by CMake; tests construct the system's class on fixture
// files.
class MachineQueries {
public:
    struct MemoryReading {
        std::optional<quint64> bytes; // absent when the system could not tell
        QString source;               // the query or file asked, for the failure message
    };

    struct Adapter {
        QString name;    // empty when it could not be read
        QString failure; // why the name could not be read
    };

    struct AdapterReading {
        bool listed = false; // false: the adapters could not be enumerated at all
        QString failure;     // why not, for the log and the user
        QList<Adapter> adapters; // in the system's enumeration order
    };

    virtual ~MachineQueries() = default;

    virtual MemoryReading totalMemory() const = 0;
    virtual MemoryReading availableMemory() const = 0;
    virtual AdapterReading displayAdapters() const = 0;
    // The name of the first processor as the system gives it; empty when it gives none.
    virtual QString processorName() const { return {}; }

    // The queries of the running system.
    static const MachineQueries &system();
};
