#pragma once

#include "core/Expected.h"

#include <QFile>
#include <QString>

#include <memory>

// The launcher's own log files: "logs/VeltraneClient-0.log" for this run up to "-4.log" for
// the fourth run before it.
namespace LogFile {

// How many runs keep their log: files 0 to keptRuns - 1.
inline constexpr int keptRuns = 5;

// The name of log file n, "VeltraneClient-n.log".
QString fileName(int number);

// The "logs" folder of the data folder, where the log files and the updater's log live.
QString folder(const QString &dataPath);

// Keeps the last runs: files an older version left in the data folder itself go into "logs",
// then each file moves one number up and the oldest is dropped. Failures are only logged.
void rotate(const QString &dataPath);

// Opens log file 0 in "logs" for writing, emptied. Fails with the text of the fatal report
// titled openFailedTitle().
Expected<std::unique_ptr<QFile>> open(const QString &dataPath);
QString openFailedTitle();

} // namespace LogFile
