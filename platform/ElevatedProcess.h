#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting a helper program with administrator rights and waiting for it. Where the system has
// no elevation the program is started as an ordinary child process.
namespace ElevatedProcess {

// The file name of a program of ours on this system (the base name plus the system's suffix).
QString programFileName(const QString &baseName);

// Starts the program hidden and waits until it ends, at most timeoutMs milliseconds, or until
// `interrupted` answers true; past either the program is killed. Returns an empty text when
// the program ran and ended, otherwise why not. The exit code is not examined.
QString runAndWait(const QString &program, const QStringList &arguments, int timeoutMs,
                   const std::function<bool()> &interrupted);

} // namespace ElevatedProcess
