#pragma once

#include "core/Expected.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the program was asked to do on its command line. The texts here are not translated:
// translations are loaded long after the command line is read.
struct CommandLineOptions {
    QString dataDir; // "dir"; empty when not given
    QString launchInstanceId;
    QString joinServer;
    QString joinWorld;
    QString launchProfileName;
    bool offlineRequested = false;
    QString offlinePlayerName;
    bool writeLiveCheckFile = false;
    QString showInstanceId;
    bool alsoShowWindow = false;
    // Every "import" value, then every positional argument, in order.
    QList<QUrl> importUrls;

    // The file the "alive" option asks for, in the data folder.
    static const QString liveCheckFileName;

    // Parses the arguments, the program name first. Help and version requests, unknown options
    // and missing values are answered by the parser itself, which ends the process. Fails with
    // the text for standard error when a launch-only option comes without "launch".
    static Expected<CommandLineOptions> parse(const QStringList &arguments);

    // True when the arguments are read without an error and ask for the help or the version
    // text, which parse() prints before it ends the process.
    static bool asksForHelpOrVersion(const QStringList &arguments);

    // An existing file or folder (relative to the working folder) becomes its local-file URL;
    // anything else is read as user input, so "host/path" becomes an http URL.
    static QUrl importUrlFromArgument(const QString &argument);
};
