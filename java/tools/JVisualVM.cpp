/*
 * Starts the program named in the settings on the game's process; the path is read anew at each
 * start.
 */
#include "java/tools/JVisualVM.h"

void JVisualVM::beginProfiling(qint64 processId)
{
    const QString program = setting(QStringLiteral("JVisualVMPath")).toString();
    startProfilerProcess(program, {QStringLiteral("--openpid"), QString::number(processId)});
}

void JVisualVM::profilerStarted()
{
    emit readyToLaunch(tr("VisualVM started"));
}
