#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One extra library file that Forge's FML on an old game version needs in the instance.
struct FmlLibrary {
    QString fileName;
    // 40 lower-case hexadecimal digits.
    QString sha1;

    bool operator==(const FmlLibrary &) const = default;
};

// The fixed record of which FML library files the game versions 1.3.2 to 1.5.2 need, and the
// date before which the instance window offers a core mods page. Made on first use, never
// changed afterwards, so any thread may read it.
namespace LegacyFmlLibraries {

// By exact game version text; a version that is missing needs no FML libraries.
const QMap<QString, QList<FmlLibrary>> &table();
const QDateTime &coreModsCutoffDate();

} // namespace LegacyFmlLibraries
