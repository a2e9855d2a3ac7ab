#pragma once

#include "core/Expected.h"

#include <QString>
#include <QStringList>

// Category filter rules from "qtlogging.ini" (group "Rules", one "category=true|false" each),
// looked for in the data folder, then, for the per-user data folder, in the user's data
// locations, then beside the program.
namespace LoggingRules {

QString fileName();

// The rules file to use; empty when there is none. Logs each place it tries.
QString find(const QString &dataPath, const QString &rootPath, bool perUserDataFolder);

// The rules of the file, "key=value" each, in the file's key order. Fails for a file the INI
// reader cannot make sense of.
Expected<QStringList> read(const QString &path);

// Finds, reads and applies the rules, logging them. A malformed file is ignored with a warning.
void load(const QString &dataPath, const QString &rootPath, bool perUserDataFolder);

} // namespace LoggingRules
