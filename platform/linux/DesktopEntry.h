#pragma once

#include "platform/ShellLinkWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The freedesktop Desktop Entry format, as far as a launcher needs it.
namespace DesktopEntry {

// A value of type string: backslash, line breaks and tabs escaped, a leading blank kept.
QString escapeValue(const QString &text);

// One argument of an Exec key, quoted so that no character keeps a special meaning: enclosed in
// double quotes with '"', '`', '$' and '\' escaped by a backslash, and '%' doubled so that no
// field code is expanded.
QString quoteArgument(const QString &argument);

// The Exec value (before value escaping) that starts the program with exactly these arguments.
QString execLine(const QString &program, const QStringList &arguments);

// The whole launcher file.
QByteArray launcher(const ShellLinkWriter::Shortcut &shortcut);

// The program and arguments of a launcher file's Exec key when every one of them is quoted as
// quoteArgument() quotes it; nothing when the file has no such key or quotes otherwise.
std::optional<QStringList> readExecLine(const QByteArray &content);

} // namespace DesktopEntry
