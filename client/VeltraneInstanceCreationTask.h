#pragma once

#include "minecraft/instances/tasks/InstanceTask.h"

#include <QString>

#include <memory>

class MinecraftInstance;

// Makes a managed game instance in the staging folder: the game and Fabric loader of one client
// channel, marked as managed on that channel. The client files are not installed here; the
// first launch brings them in.
class VeltraneInstanceCreationTask : public InstanceTask {
    Q_OBJECT

public:
    // loaderVersion may be empty: the instance then has the game component only.
    VeltraneInstanceCreationTask(QString minecraftVersion, QString loaderVersion, QString channelId);
    // A game-file download still running stops before the instance it works on goes.
    ~VeltraneInstanceCreationTask() override;

protected:
    void executeTask() override;

private:
    // The first write that failed, or empty when all were stored and the files written.
    QString buildInstance();

    QString m_minecraftVersion;
    QString m_loaderVersion;
    QString m_channelId;
    std::unique_ptr<MinecraftInstance> m_instance;
};
