/*
 * Closes the application's top-level windows for a game, reopens the main one through the callback
 * given at construction, and works out a maximized game's size from the screen.
 */
#include "ui/DesktopLaunchWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

DesktopLaunchWindows::DesktopLaunchWindows(MainWindowOpener openMainWindow)
    : m_openMainWindow(std::move(openMainWindow))
{
}

void DesktopLaunchWindows::closeForGame()
{
    // The list is a copy, so windows that go away while closing do not disturb the loop.
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows)
        window->close();
}

void DesktopLaunchWindows::restoreAfterGame()
{
    if (m_openMainWindow)
        m_openMainWindow();
}

QSize DesktopLaunchWindows::maximizedGameSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(0, 0);
    QSize size = screen->availableSize();
    // The game's window gets the frame the window manager gives ours.
    const auto windows = QGuiApplication::topLevelWindows();
    const auto mainWindow = std::find_if(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isVisible() && !window->transientParent();
    });
    if (mainWindow != windows.cend()) {
        const QMargins frame = (*mainWindow)->frameMargins();
        // An available area of 1920 by 1040 with a frame of 1 left, right and below and 30 above
        // gives 1918 by 1009. With no such window visible, the full area is returned.
        size -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }
    return size;
}
