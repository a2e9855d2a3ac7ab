#pragma once

#include "minecraft/launch/LaunchStep.h"

// Builds "minecraft.jar" in the game folder's "bin" folder from the main game jar and the
// instance's jar mods before the game starts, and removes it again when the launch ends.
class ModMinecraftJar : public LaunchStep {
    Q_OBJECT

public:
    explicit ModMinecraftJar(LaunchTask *parent);

    bool isAbortable() const override { return false; }

public slots:
    void finalize() override;

protected:
    void executeTask() override;

private:
    QString finalJarPath() const;
    // True when no jar is left at the final path.
    bool removeStaleJar() const;
};
