#pragma once

#include "java/tools/BaseExternalToolFactory.h"

class BaseProfiler;

// Makes profilers: tools that attach to the game's Java process when it starts.
class BaseProfilerFactory : public BaseExternalToolFactory {
public:
    // The tool, when it is a profiler; null otherwise.
    BaseProfiler *createProfiler(QObject *instance, QObject *parent = nullptr);
};
