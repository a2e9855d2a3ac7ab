#pragma once

#include "minecraft/packs/datapacks/DataPack.h"

// A resource pack: read and shown as a data pack, with the resource packs' format table.
class ResourcePack : public DataPack {
public:
    using Ptr = std::shared_ptr<ResourcePack>;

    using DataPack::DataPack;

    PackFormatTable formatVersions() const override { return resourcePackFormatVersions; }
};
