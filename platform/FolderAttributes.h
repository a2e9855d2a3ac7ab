#pragma once

#include <QString>

// The attributes a folder carries besides its name and permissions (hidden, read-only, ...).
namespace FolderAttributes {

// Gives the destination folder the source folder's attributes, where the system has any.
// Failures are ignored: the attributes are a courtesy, the copied files are what counts.
void copy(const QString &sourceFolder, const QString &destinationFolder);

} // namespace FolderAttributes
