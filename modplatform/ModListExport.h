#pragma once

#include "minecraft/mod/Mod.h"

#include <QList>
#include <QString>

// A list of an instance's mods written as a document, for sharing: an HTML list, Markdown,
// plain text, JSON, CSV, or one line per mod from a template the user writes. Pure functions:
// the mods come out in the order given.
namespace ModListExport {

// The value is the row of the export dialog's format box.
enum Format : quint8 { Html = 0, Markdown = 1, PlainText = 2, Json = 3, Csv = 4, Custom = 5 };

enum OptionalField : int { Authors = 1, Url = 2, Version = 4, FileName = 8 };
using ExtraFields = int; // OptionalField bits

QString toHtml(const QList<Mod *> &mods, ExtraFields fields);
QString toMarkdown(const QList<Mod *> &mods, ExtraFields fields);
QString toPlainText(const QList<Mod *> &mods, ExtraFields fields);
QString toJson(const QList<Mod *> &mods, ExtraFields fields);
// RFC 4180: a value holding a comma, a double quote or a line break is quoted, its quotes doubled.
QString toCsv(const QList<Mod *> &mods, ExtraFields fields);
// Placeholders "{name}", "{mod_id}", "{url}", "{version}", "{authors}" and "{filename}" are
// replaced in that order, verbatim.
QString toCustomTemplate(const QList<Mod *> &mods, const QString &lineTemplate);

QString escapeMarkdown(QString text);

// The file suffix the export dialog proposes for a format, dot included.
QString fileSuffix(Format format);

} // namespace ModListExport
