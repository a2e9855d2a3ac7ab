#pragma once

#include "core/tasks/Task.h"

#include <QPointer>

class MinecraftInstance;

// Makes sure the instance's game folder exists before the game files are updated.
class FoldersTask : public Task {
    Q_OBJECT

public:
    explicit FoldersTask(MinecraftInstance *instance);

protected:
    void executeTask() override;

private:
    QPointer<MinecraftInstance> m_instance; // not owned
};
