#pragma once

#include "minecraft/packs/LocalPackParseTask.h"

// Reads a data pack or resource pack with its image.
class LocalDataPackParseTask : public LocalPackParseTask {
    Q_OBJECT

public:
    LocalDataPackParseTask(int ticket, Resource::Ptr pack)
        : LocalPackParseTask(ticket, std::move(pack), false)
    {
    }

protected slots:
    void executeTask() override;
};
