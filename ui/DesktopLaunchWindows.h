#pragma once

#include "minecraft/launch/LaunchWindows.h"

#include <functional>

// The launch's dealings with the program's windows on the desktop: closing every top-level
// window once the game's window is up, bringing the main window back through the application,
// and sizing a maximized game window from the primary screen.
class DesktopLaunchWindows : public LaunchWindows {
public:
    // Shows (and makes when needed) the main window; the application's.
    using MainWindowOpener = std::function<void()>;

    explicit DesktopLaunchWindows(MainWindowOpener openMainWindow);

    void closeForGame() override;
    void restoreAfterGame() override;
    QSize maximizedGameSize() const override;

private:
    MainWindowOpener m_openMainWindow;
};
