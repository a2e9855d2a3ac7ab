#pragma once

#include <QStringList>

// Export of an instance as a Modrinth pack.
class ModrinthPackExportTask {
public:
    // A file is looked up on the platform by its hashes only when its path relative to the game
    // folder begins with one of these folders and ends with a dot and one of these suffixes,
    // optionally followed by ".disabled".
    static const QStringList lookupFolders;
    static const QStringList lookupSuffixes;
};
