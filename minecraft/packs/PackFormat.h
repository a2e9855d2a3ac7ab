#pragma once

#include "core/text/Version.h"

#include <QMap>

#include <compare>
#include <utility>

// A pack format as "pack.mcmeta" writes it: a number, or a [major, minor] pair for the formats
// that snapshots added between two whole numbers. 83 and 83.1 are different formats.
struct PackFormat {
    qint32 major = 0;
    qint32 minor = 0;

    friend auto operator<=>(const PackFormat &, const PackFormat &) = default;
};

// The first and last game version that use a format; both texts are empty for an unknown one.
using PackFormatVersions = std::pair<Version, Version>;
// Formats to the game versions that use them. Copies share one storage.
using PackFormatTable = QMap<PackFormat, PackFormatVersions>;

// Data packs and resource packs number their formats independently. Both tables are constants
// made before main runs.
extern const PackFormatTable dataPackFormatVersions;
extern const PackFormatTable resourcePackFormatVersions;

// The versions of exactly that format (no nearest match); the empty pair when it has no row.
PackFormatVersions lookupFormatVersions(const PackFormat &format, const PackFormatTable &table);
