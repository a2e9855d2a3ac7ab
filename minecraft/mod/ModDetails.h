#pragma once

#include "minecraft/mod/ModLicense.h"
#include "minecraft/modindex/ModLoaderType.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a mod's own descriptor says about it. An empty modId means the file is no mod we know.
struct ModDetails {
    QString modId;
    QString name;
    QString version;
    // Only "litemod.json" gives it.
    QString gameVersion;
    QString homeUrl;
    QString description;
    QStringList authors;
    QString issueTracker;
    QList<ModLicense> licenses;
    // The logo's path inside the mod archive.
    QString iconFile;
    // Ids of the mods this one requires.
    QStringList dependencies;
    // The loader whose descriptor was read, as a single flag; none for nil mods.
    ModPlatform::ModLoaderTypes loaders;

    bool operator==(const ModDetails &) const = default;
};
