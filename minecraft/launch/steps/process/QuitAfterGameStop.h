#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <functional>

// The last step of a launch with "QuitAfterGameStop" on: the program ends once the game has.
// The step itself succeeds, so the launch ends normally and cleans up (natives, the modded
// jar, the account's use) before the program is asked to quit.
class QuitAfterGameStop : public LaunchStep {
    Q_OBJECT

public:
    // quit is called once the whole launch has ended.
    QuitAfterGameStop(LaunchTask *parent, std::function<void()> quit);

protected:
    void executeTask() override;

private:
    std::function<void()> m_quit;
};
