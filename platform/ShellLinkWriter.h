#pragma once

#include <QString>
#include <QStringList>

// Writing a desktop shortcut that starts a program: a ".lnk" file on Windows, a freedesktop
// launcher (".desktop") on Linux.
namespace ShellLinkWriter {

struct Shortcut {
    QString path;           // the file to write, suffix included
    QString name;           // what the desktop shows
    QString target;         // absolute path of the program
    QStringList arguments;  // the program's arguments, one by one
    QString argumentText;   // the same arguments joined and quoted for a command line
    QString workingFolder;
    QString icon;           // empty: no icon
};

// The suffix of a shortcut file on this system, with its dot.
QString fileSuffix();

// Writes the shortcut, replacing an existing file. Returns an empty text on success, else why
// it failed.
QString write(const Shortcut &shortcut);

} // namespace ShellLinkWriter
