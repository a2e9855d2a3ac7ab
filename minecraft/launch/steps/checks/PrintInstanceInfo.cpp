/*
 * Sends two batches of lines to the game log, first the machine's and then the instance's own
 * description, and succeeds at once. It waits for nothing and has no path that fails.
 */
#include "minecraft/launch/steps/checks/PrintInstanceInfo.h"

#include "core/MachineInfo.h"
#include "minecraft/launch/LaunchTask.h"

#include <QSysInfo>

#include <utility>

// The queries are kept by reference, so the object passed in must outlive the step.
PrintInstanceInfo::PrintInstanceInfo(LaunchTask *parent, std::shared_ptr<AuthSession> session,
                                     MinecraftTarget::Ptr target, const MachineQueries &queries)
    : LaunchStep(parent), m_session(std::move(session)), m_target(std::move(target)), m_queries(queries)
{
}

QStringList PrintInstanceInfo::machineLines() const
{
    // The empty string here and the one appended last set the block apart from its neighbours in
    // the log.
    QStringList lines{QString()};
    lines.append(QStringLiteral("OS: ") + QStringLiteral("%1 | %2 | %3")
                                              .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                                   QSysInfo::kernelVersion()));
    lines.append(QStringLiteral("CPU: ") + m_queries.processorName());
    lines.append(QStringLiteral("RAM: %1 MiB (available: %2 MiB)")
                     .arg(MachineInfo::physicalMemoryMiB(m_queries))
                     .arg(MachineInfo::freeMemoryMiB(m_queries)));
    lines.append(MachineInfo::displayAdapterNames(m_queries));
    lines.append(QString());
    return lines;
}

void PrintInstanceInfo::executeTask()
{
    emit logLines(machineLines(), MessageLevel::Launcher);
    // Once the instance is gone only the machine's lines are written, and the step still succeeds.
    if (BaseInstance *game = instance())
        emit logLines(game->detailedDescription(m_session, m_target), MessageLevel::Launcher);
    emitSucceeded();
}
