#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <QPointer>

class MinecraftInstance;

// In offline mode nothing can be downloaded: the launch stops when a class-path or native file
// of the launch profile is missing, and lists them.
class EnsureOfflineLibraries : public LaunchStep {
    Q_OBJECT

public:
    EnsureOfflineLibraries(LaunchTask *parent, MinecraftInstance *instance);

    bool isAbortable() const override { return false; }

protected:
    void executeTask() override;

private:
    QPointer<MinecraftInstance> m_instance; // not owned
};
