/*
 * Writes the build's identity and the run's folders and launch options to Qt's info log, one
 * labelled value per line, so that a log shows which build ran and where.
 */
#include "app/startup/StartupLog.h"

#include "core/BuildInfo.h"

#include <QDebug>

namespace StartupLog {

void writeEnvironment(const StartupEnvironment &environment)
{
    const BuildInfo &build = BuildInfo::current();
    QString copyright = build.copyrightLine;
    copyright.replace(QLatin1Char('\n'), QStringLiteral(", "));
    // noquote() leaves out the quotation marks QDebug would put around a QString.
    qInfo().noquote() << build.displayName + QStringLiteral(", ") + copyright;
    qInfo() << "Version                    :" << build.versionText();
    qInfo() << "Platform                   :" << build.buildPlatform;
    qInfo() << "Git commit                 :" << build.gitCommit;
    qInfo() << "Git refspec                :" << build.gitRefspec;
    qInfo() << "Compiled for               :" << build.systemText();
    qInfo() << "Compiled by                :" << build.compilerText();
    qInfo() << "Build Artifact             :" << build.buildArtifact;
    qInfo() << "Updates Enabled            :" << (environment.updatesEnabled ? "Yes" : "No");
    qInfo() << "Work dir before adjustment :" << environment.workingFolderBefore;
    qInfo() << "Work dir after adjustment  :" << environment.workingFolderAfter;
    qInfo() << "Adjusted by                :" << environment.dataFolderSource;
    qInfo() << "Binary path                :" << environment.binaryPath;
    qInfo() << "Application root path      :" << environment.rootPath;
    // Launch and join lines appear only when they have a value; a server hides a world given with
    // it.
    if (!environment.launchInstanceId.isEmpty())
        qInfo() << "ID of instance to launch   :" << environment.launchInstanceId;
    if (!environment.joinServer.isEmpty())
        qInfo() << "Address of server to join  :" << environment.joinServer;
    else if (!environment.joinWorld.isEmpty())
        qInfo() << "Name of the world to join  :" << environment.joinWorld;
    qInfo() << "<> Paths set.";
}

} // namespace StartupLog
