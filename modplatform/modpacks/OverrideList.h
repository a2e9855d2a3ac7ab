#pragma once

#include "core/Expected.h"

#include <QString>
#include <QStringList>

// The list of what a pack's override folder held, kept in the instance ("overrides.txt" and
// "client-overrides.txt" in "mrpack/", "overrides.txt" in "flame/"), so that the next update of
// the pack can take away what this version put there. One path per line, relative to the
// override folder (and so to the game folder), "/"-separated, UTF-8, each line ended by "\n".
namespace OverrideList {

// Writes parentFolder/<listName>.txt describing the files below overrideFolder now, hidden ones
// included, atomically. A list that cannot be written fails, naming the file, and leaves the
// older list as it was. A file whose name
// the list cannot give back as it is (a line break in it, white space at its start or end) is
// refused with an error naming it, and no list is written: the caller stops the install, as a
// later update would otherwise remove files the pack never placed.
Expected<void> write(const QString &listName, const QString &parentFolder, const QString &overrideFolder);

// The paths of parentFolder/<listName>.txt; empty when it is missing or unreadable. The list
// comes from an installed pack: a line that is absolute, names a drive or climbs out with ".."
// is left out with a warning, and blank lines are skipped.
QStringList read(const QString &listName, const QString &parentFolder);

} // namespace OverrideList
