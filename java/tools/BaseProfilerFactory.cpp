/*
 * Passes on what createTool made only if it is a BaseProfiler; any other tool is deleted, not left
 * with its parent.
 */
#include "java/tools/BaseProfilerFactory.h"

#include "java/tools/BaseProfiler.h"

BaseProfiler *BaseProfilerFactory::createProfiler(QObject *instance, QObject *parent)
{
    BaseExternalTool *tool = createTool(instance, parent);
    auto *profiler = qobject_cast<BaseProfiler *>(tool);
    if (!profiler)
        delete tool;
    return profiler;
}
