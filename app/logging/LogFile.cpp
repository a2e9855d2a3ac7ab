/*
 * Names, rotates and opens the launcher's log files. Call rotate before open: open truncates file
 * 0, so without the rotation the previous run's log would be lost.
 */
#include "app/logging/LogFile.h"

#include "core/BuildInfo.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace LogFile {

namespace {

// Moves a file over whatever is at the destination. A missing source changes nothing.
void moveReplacing(const QString &source, const QString &destination)
{
    if (QFileInfo::exists(source))
        FS::movePath(source, destination);
}

} // namespace

QString folder(const QString &dataPath)
{
    return FS::joinPaths(dataPath, QStringLiteral("logs"));
}

QString fileName(int number)
{
    return QStringLiteral("%1-%2.log").arg(BuildInfo::current().applicationName).arg(number);
}

void rotate(const QString &dataPath)
{
    const QString logs = folder(dataPath);
    // If "logs" cannot be made, the old files stay where they are. A moved file replaces the one
    // with the same number in "logs".
    if (FS::makeFolder(logs)) {
        // Older versions kept their logs in the data folder itself.
        for (int n = 0; n < keptRuns; ++n)
            moveReplacing(FS::joinPaths(dataPath, fileName(n)), FS::joinPaths(logs, fileName(n)));
    }
    // Counts down so that each target has already been moved on: 3 to 4, 2 to 3, 1 to 2, 0 to 1.
    // Counting up would carry file 0 over all the others.
    for (int n = keptRuns - 2; n >= 0; --n)
        moveReplacing(FS::joinPaths(logs, fileName(n)), FS::joinPaths(logs, fileName(n + 1)));
}

Expected<std::unique_ptr<QFile>> open(const QString &dataPath)
{
    auto file = std::make_unique<QFile>(FS::joinPaths(folder(dataPath), fileName(0)));
    if (file->open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return file;
    // Passing both values to one arg call keeps a "%2" inside the error text from being replaced.
    return Unexpected(QStringLiteral("The launcher couldn't create a log file - %1.\n\n"
                                     "Make sure you have write permissions to the data folder.\n(%2)\n\n"
                                     "The launcher cannot continue until you fix this problem.")
                          .arg(file->errorString(), dataPath));
}

QString openFailedTitle()
{
    return QStringLiteral("The launcher data folder is not writable!");
}

} // namespace LogFile
