/*
 * Fails the task at once and logs the same reason with the instance's id, left empty without an
 * instance.
 */
#include "minecraft/launch/UnavailableLaunchController.h"

#include "minecraft/instances/BaseInstance.h"

#include <QDebug>

void UnavailableLaunchController::executeTask()
{
    const QString reason = tr("Launching is not available in this version.");
    qWarning().noquote() << "Cannot launch" << (instance() ? instance()->id() : QString()) << "-" << reason;
    emitFailed(reason);
}
