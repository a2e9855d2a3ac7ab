#pragma once

#include "minecraft/packs/LocalPackParseTask.h"

// Checks that a shader pack has its "shaders" folder.
class LocalShaderPackParseTask : public LocalPackParseTask {
    Q_OBJECT

public:
    LocalShaderPackParseTask(int ticket, Resource::Ptr pack)
        : LocalPackParseTask(ticket, std::move(pack), true)
    {
    }

protected slots:
    void executeTask() override;
};
