#pragma once

#include <QtGlobal>

// Whether a launch signs in (Normal) or starts the game without the services (Offline).
enum class LaunchMode : qint32 {
    Normal = 0,
    Offline = 1,
};
