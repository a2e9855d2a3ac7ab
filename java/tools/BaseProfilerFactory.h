#pragma once

#include "java/tools/BaseExternalToolFactory.h"

// Makes profilers: tools that attach to the game's Java process when it starts.
class BaseProfilerFactory : public BaseExternalToolFactory {};
