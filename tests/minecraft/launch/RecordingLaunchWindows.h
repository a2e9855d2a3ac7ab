#pragma once

#include "minecraft/launch/LaunchWindows.h"

#include <QStringList>

// Stands in for the program's windows while it lives: notes what the launch asks of them
// ("close", "restore") and answers the screen size the test gives.
class RecordingLaunchWindows : public LaunchWindows {
public:
    explicit RecordingLaunchWindows(QSize screen = QSize(0, 0)) : m_screen(screen) { LaunchWindows::install(this); }
    ~RecordingLaunchWindows() override { LaunchWindows::install(nullptr); }

    RecordingLaunchWindows(const RecordingLaunchWindows &) = delete;
    RecordingLaunchWindows &operator=(const RecordingLaunchWindows &) = delete;

    void closeForGame() override { journal.append(QStringLiteral("close")); }
    void restoreAfterGame() override { journal.append(QStringLiteral("restore")); }
    QSize maximizedGameSize() const override { return m_screen; }

    QStringList journal;

private:
    QSize m_screen;
};
