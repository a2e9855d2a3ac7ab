#pragma once

#include "platform/MachineQueries.h"

#include <QStringList>

// Memory and display adapters of this computer, in the units the settings and launch logs use.
// Failures are logged as warnings and answered with 0 or one explanatory entry, never raised.
namespace MachineInfo {

// Total physical memory in MiB, truncated; 0 when the system cannot tell.
quint64 physicalMemoryMiB(const MachineQueries &queries = MachineQueries::system());
// Available physical memory in MiB, truncated; 0 when the system cannot tell.
quint64 freeMemoryMiB(const MachineQueries &queries = MachineQueries::system());
// "GPU: " and the name of each adapter in enumeration order; adapters whose name cannot be read
// are left out. When the adapters cannot be enumerated, the single entry says so.
QStringList displayAdapterNames(const MachineQueries &queries = MachineQueries::system());

} // namespace MachineInfo
