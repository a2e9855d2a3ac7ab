#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QString>

// The files the program expects in its folders (settings, pack and component lists) may have
// been put there by an archive or another program. Only a regular file is opened: opening a
// named pipe waits until someone writes into it, and a device is no file of ours either.
namespace FS {

// Fails, naming the path, when something other than a regular file (a named pipe, a device, a
// socket, a folder) is there, also through a link; passes a regular file and a missing one.
// For readers that open the path themselves.
Expected<void> checkRegularFile(const QString &path);

// The whole content of the regular file at path; anything else fails, as a missing file does.
Expected<QByteArray> readRegularFile(const QString &path);

} // namespace FS
