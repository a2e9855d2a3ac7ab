#pragma once

#include <QtGlobal>

// Whether a launch signs in to the game services (Normal) or plays without them (Offline). The
// session of a launch carries it, so the numbers are part of what callers store and compare.
enum class LaunchMode : qint32 {
    Normal = 0,
    Offline = 1,
};
