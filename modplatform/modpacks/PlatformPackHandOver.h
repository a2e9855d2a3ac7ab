#pragma once

#include "minecraft/instances/tasks/ModpackHandOver.h"

class InstanceList;

// The installers of the platform packs an import recognises, installed by the application:
// Modrinth and CurseForge packs so far.
class PlatformPackHandOver : public ModpackHandOver {
public:
    // instanceList: where updates find the instance of the same pack; not owned, may be null.
    explicit PlatformPackHandOver(InstanceList *instanceList) : m_instanceList(instanceList) {}

    shared_qobject_ptr<InstanceTask> creationTask(const PackHandOverRequest &request) override;

private:
    InstanceList *m_instanceList; // not owned
};
