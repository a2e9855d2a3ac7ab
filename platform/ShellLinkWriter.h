#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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

// The program and its arguments, one by one, that the shortcut file at path starts, when it is
// a plain file in the form write() produces; nothing for anything else (a folder, a link, a file
// of another kind or written by someone else in another form).
std::optional<QStringList> readCommand(const QString &path);

} // namespace ShellLinkWriter
