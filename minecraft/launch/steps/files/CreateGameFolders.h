#pragma once

#include "minecraft/launch/LaunchStep.h"

// Makes sure the game folder and its "server-resource-packs" folder exist before the game
// starts; only the game folder is required.
class CreateGameFolders : public LaunchStep {
    Q_OBJECT

public:
    explicit CreateGameFolders(LaunchTask *parent);

    bool isAbortable() const override { return false; }

protected:
    void executeTask() override;
};
