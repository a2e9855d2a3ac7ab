#pragma once

#include "minecraft/modindex/ModIndex.h"

#include <QMetaType>

#include <memory>

// A project with the version chosen for it, and the dependency that led to it (left at its
// defaults when the user or an update check chose the version): the unit in which the dialogs,
// the update checks and the dependency resolution pass chosen versions around.
struct PackDependency {
    using Ptr = std::shared_ptr<PackDependency>;

    PackDependency() = default;
    PackDependency(ModPlatform::IndexedPack::Ptr project, ModPlatform::IndexedVersion chosen)
        : pack(std::move(project)), version(std::move(chosen))
    {
    }

    ModPlatform::Dependency dependency;
    ModPlatform::IndexedPack::Ptr pack;
    ModPlatform::IndexedVersion version;
};

Q_DECLARE_METATYPE(PackDependency::Ptr)
