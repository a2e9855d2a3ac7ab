#pragma once

#include <QString>
#include <QStringList>

namespace FS {

// Joins arguments into one command-line text: each occurrence of the quote is replaced by the
// escaped quote, and an argument holding a blank, a tab or the quote is enclosed in quotes.
QString joinQuotedArguments(const QStringList &arguments, const QString &quote, const QString &escapedQuote);

// Writes a desktop shortcut that starts the target with the arguments in the target's folder.
// An empty destination means the user's desktop, under the cleaned name. The destination is
// given without the shortcut suffix. Returns the written file's path, or an empty text (with
// the reason logged) on failure.
QString makeShellLink(QString destination, const QString &target, const QStringList &arguments, const QString &name,
                      const QString &icon);

} // namespace FS
