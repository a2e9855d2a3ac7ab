#pragma once

#include <QString>
#include <QStringList>

// Export of an instance as a CurseForge pack.
class FlamePackExportTask {
public:
    // A mod file is fingerprinted when its name ends with a dot and one of these suffixes,
    // optionally followed by ".disabled".
    static const QStringList lookupSuffixes;

    // One item of the pack's HTML mod list, line feed included.
    static const QString modListItemTemplate;
};
