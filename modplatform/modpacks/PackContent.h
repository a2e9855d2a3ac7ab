#pragma once

#include "core/Expected.h"
#include "core/settings/IniStore.h"

#include <QString>
#include <QStringList>

// What a CurseForge or Modrinth pack brings into the instance it builds: its index and its
// override folders, nothing else. The archive is unpacked whole into the staging folder, which
// becomes the instance, so a settings file, a component list or patches among its entries would
// choose what the launcher runs.
namespace PackContent {

// Removes every entry directly in stagingPath whose name is not among kept; a link goes
// itself, never what it leads to. An error names what could not be removed.
Expected<void> keepOnly(const QString &stagingPath, const QStringList &kept);

// Copies the settings file of the instance an update is for into the staging folder, in place
// of anything there, so the update starts from the user's own settings (memory, Java, notes,
// play time) and changes only what the pack decides. Gives the settings as they were copied, for
// carrySettingsChanges; an instance without a settings file leaves the staging folder as it is.
Expected<IniStore> keepInstanceSettings(const QString &instanceRoot, const QString &stagingPath);

// Right before the commit of an update, which puts the staged settings file over the
// instance's: writes as the staged file the instance's file as it is now (the user may have
// renamed the instance, written notes or played while the update downloaded) with only the keys
// in which update differs from atStart set or removed. A settings file of the instance that is
// gone or cannot be read leaves the staged one as it is.
Expected<void> carrySettingsChanges(const IniStore &atStart, const IniStore &update,
                                    const QString &instanceRoot, const QString &stagingPath);

} // namespace PackContent
