#pragma once

#include "minecraft/launch/LaunchStep.h"

// Rebuilds the virtual or resources asset folder that old game versions read their assets
// from. A failure is only logged: the game still starts, without some sounds or languages.
class ReconstructAssets : public LaunchStep {
    Q_OBJECT

public:
    explicit ReconstructAssets(LaunchTask *parent);

    bool isAbortable() const override { return false; }

protected:
    void executeTask() override;
};
