#pragma once

#include "meta/BaseVersion.h"
#include "minecraft/instances/tasks/InstanceTask.h"

#include <QString>

#include <memory>

class MinecraftInstance;

// Makes a plain game instance of one game version, optionally with a mod loader, in the staging
// folder, then downloads its game files when the settings ask for that.
class VanillaCreationTask : public InstanceTask {
    Q_OBJECT

public:
    // loaderUid and loaderVersion: the mod loader's component and version; empty and null for
    // none.
    explicit VanillaCreationTask(BaseVersion::Ptr version, QString loaderUid = {},
                                 BaseVersion::Ptr loaderVersion = {});
    // A game-file download still running stops before the instance it works on goes.
    ~VanillaCreationTask() override;

    // The instance made in the staging folder; null before the task ran. The instance list
    // opens the committed folder afresh, so this one is only the task's.
    MinecraftInstance *instance() const { return m_instance.get(); }

protected:
    void executeTask() override;

private:
    BaseVersion::Ptr m_version;
    QString m_loaderUid;
    BaseVersion::Ptr m_loaderVersion;
    std::unique_ptr<MinecraftInstance> m_instance;
};
