#pragma once

#include "minecraft/packs/LocalPackParseTask.h"

// Reads a pre-1.6 texture pack with its image.
class LocalTexturePackParseTask : public LocalPackParseTask {
    Q_OBJECT

public:
    LocalTexturePackParseTask(int ticket, Resource::Ptr pack)
        : LocalPackParseTask(ticket, std::move(pack), true)
    {
    }

protected slots:
    void executeTask() override;
};
