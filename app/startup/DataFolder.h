#pragma once

#include "core/Expected.h"

#include <QProcessEnvironment>
#include <QString>

// Where the launcher keeps everything: chosen from the command line, the environment, portable
// markers beside the program or the per-user data location, then created and entered. The
// failure texts are not translated: translations are loaded much later.
namespace DataFolder {

struct Choice {
    QString path;   // as chosen: may be relative to the working folder the program started in
    QString source; // how it was chosen, for the start-up log
    bool portable = false;
};

// "VELTRANECLIENT_DATA_DIR": the variable that names a data folder.
QString environmentVariable();

// The per-user folder: the application's folder in the user's data location (on Linux
// $XDG_DATA_HOME/VeltraneClient, by default ~/.local/share/VeltraneClient).
QString perUserPath();

// The "dir" value wins, then the environment variable, then "UserData" or "portable.txt" beside
// the program, then the per-user folder. Empty values count as not given.
Choice choose(const QString &dirOption, const QProcessEnvironment &environment, const QString &rootPath);

// Creates the folder with its parents; an existing folder is fine. Fails with the text of the
// fatal report titled createFailedTitle().
Expected<void> create(const QString &folder);
QString createFailedTitle();

// Makes the folder the working folder and yields its absolute path. Fails with the text of the
// fatal report titled enterFailedTitle().
Expected<QString> enter(const QString &folder);
QString enterFailedTitle();

// The text of the fatal report titled lockFailedTitle(): the data folder's lock file, which
// keeps a second program out, could not be opened for the reason given.
QString lockFailedText(const QString &lockFile, const QString &reason);
QString lockFailedTitle();

} // namespace DataFolder
