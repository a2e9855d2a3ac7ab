/*
 * Answers from within beginProfiling itself, so the launch waits for no program.
 */
#include "java/tools/GenericProfiler.h"

void GenericProfiler::beginProfiling(qint64 processId)
{
    emit readyToLaunch(tr("Started process: %1").arg(processId));
}
