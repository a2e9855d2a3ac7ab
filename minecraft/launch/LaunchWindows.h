#pragma once

#include "core/InstalledHook.h"

#include <QSize>

// What a launch does with the program's windows, which live in ui/: the desktop installs the
// real one at start-up. Without one (command-line tools, tests) no window is closed or shown,
// and a maximized game window gets 0x0, as without a screen.
class LaunchWindows : public InstalledHook<LaunchWindows> {
public:
    virtual ~LaunchWindows() = default;

    // The game's window is up and the instance asks the program to step aside.
    virtual void closeForGame() = 0;
    // That game has ended: the main window comes back.
    virtual void restoreAfterGame() = 0;
    // The room for a maximized game window: the primary screen's free area less the frame of the
    // main window; 0x0 without a screen.
    virtual QSize maximizedGameSize() const = 0;
};
