#include "minecraft/launch/steps/java/EnsureAvailableMemory.h"

#include "core/MachineInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/launch/LaunchTask.h"

#include <algorithm>

EnsureAvailableMemory::EnsureAvailableMemory(LaunchTask *parent, const MachineQueries &queries)
    : LaunchStep(parent), m_queries(queries)
{
}

void EnsureAvailableMemory::executeTask()
{
    const quint64 freeMiB = MachineInfo::freeMemoryMiB(m_queries);
    BaseInstance *game = instance();
    // Unknown free memory (0) is no reason to warn.
    if (freeMiB == 0 || !game) {
        emitSucceeded();
        return;
    }

    SettingsObject *settings = game->settingsObject();
    const quint64 required = std::max(settings->value(QStringLiteral("MinMemAlloc")).toULongLong(),
                                      settings->value(QStringLiteral("MaxMemAlloc")).toULongLong());
    // The JVM rarely fills its whole heap; only a clear shortfall is worth a warning.
    if (double(required) * 0.7 > double(freeMiB))
        emit logLine(tr("Available RAM is below the configured Minecraft allocation; Veltrane is continuing launch."),
                     MessageLevel::Warning);
    emitSucceeded();
}
