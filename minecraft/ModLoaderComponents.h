#pragma once

#include "minecraft/modindex/ModLoaderType.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The components that are mod loaders: the loader each one is and the loaders it is known not
// to work with.
namespace ModLoaderComponents {

struct Entry {
    ModPlatform::ModLoaderType loader;
    QStringList knownConflicts; // component uids
};

// Keyed by component uid.
extern const QMap<QString, Entry> table;

// The component of one of the loaders that modpacks install (NeoForge, Forge, Fabric, Quilt);
// empty for any other loader.
QString packLoaderUid(ModPlatform::ModLoaderType loader);

} // namespace ModLoaderComponents
