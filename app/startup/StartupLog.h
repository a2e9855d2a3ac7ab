#pragma once

#include <QString>

// What the start-up log tells about this run, besides the build itself.
struct StartupEnvironment {
    bool updatesEnabled = false;
    QString workingFolderBefore;
    QString workingFolderAfter;
    QString dataFolderSource;
    QString binaryPath;
    QString rootPath;
    QString launchInstanceId;
    QString joinServer;
    QString joinWorld;
};

// The block of build and environment lines at the top of every log, ending in "<> Paths set.".
namespace StartupLog {

void writeEnvironment(const StartupEnvironment &environment);

} // namespace StartupLog
