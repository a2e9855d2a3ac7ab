#pragma once

#include <QStringList>

// Benchmark subcommands of the archive code.
namespace ArchiveBench {

// extract ARCHIVE DIR: extracts the whole archive the way the launcher does.
int extract(const QStringList &args);

// zip DIR OUT: exports every file of a folder to a zip through the export task.
int zip(const QStringList &args);

} // namespace ArchiveBench
