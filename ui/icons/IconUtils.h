#pragma once

#include <QString>
#include <QStringList>

// Helpers for instance icon files.
namespace Icons {

// Suffixes of accepted icon files, without the dot; compared case-sensitively.
extern const QStringList imageSuffixes;

bool isSupportedSuffix(const QString &suffix);

// The absolute path of the first file directly in folder (hidden files skipped, links
// followed) whose complete base name or whole name is name and whose suffix is supported, in
// the file system's listing order; empty when there is none.
QString findFileByBaseName(const QString &folder, const QString &name);

} // namespace Icons
