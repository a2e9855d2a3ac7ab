#pragma once

#include "core/text/Filters.h"

#include <QString>

// Offering to copy the data of an older launcher (Dorvak, Zephlor) into our data folder. A
// marker file "<name>_nomigrate.txt" in our folder stops the offer once the user has answered
// for good.
namespace DataMigration {

// What is copied, by path relative to the old folder: the settings, logs, accounts, assets,
// icons, instances, libraries, mods and themes. Our own log files are never copied over, so
// the log of the running program stays whole.
Filters::Filter pathFilter(const QString &oldSettingsFileName);

// Asks the user and copies in a modal progress dialog. True when no further launcher should be
// offered.
bool offer(const QString &currentData, const QString &oldData, const QString &oldName,
           const QString &oldSettingsFileName);

// Creates the marker file of the launcher's offer.
void setDoNotMigrate(const QString &currentData, const QString &oldName);

} // namespace DataMigration
