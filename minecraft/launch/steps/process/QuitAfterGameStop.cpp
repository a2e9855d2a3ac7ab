#include "minecraft/launch/steps/process/QuitAfterGameStop.h"

#include "minecraft/launch/LaunchTask.h"

#include <utility>

QuitAfterGameStop::QuitAfterGameStop(LaunchTask *parent, std::function<void()> quit)
    : LaunchStep(parent), m_quit(std::move(quit))
{
}

void QuitAfterGameStop::executeTask()
{
    if (m_parent) {
        // The launch finalizes its steps before it reports its end; only then may the program go.
        connect(m_parent.data(), &Task::finished, this, [this] { m_quit(); }, Qt::SingleShotConnection);
    } else {
        m_quit();
    }
    emitSucceeded();
}
