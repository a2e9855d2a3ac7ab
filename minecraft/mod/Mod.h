#pragma once

#include "minecraft/mod/Resource.h"

// A mod file or folder of an instance.
class Mod : public Resource {
public:
    using Ptr = std::shared_ptr<Mod>;
    using Resource::Resource;
};
