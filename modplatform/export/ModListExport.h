#pragma once

#include "minecraft/mod/Mod.h"

#include <QList>
#include <QString>

// A list of an instance's mods written as a document, for sharing: an HTML list, Markdown,
// plain text, JSON, CSV, or one line per mod from a template the user writes. Pure functions:
// the mods come out in the order given.
namespace ModListExport {

// What a list shows of one mod, copied out of it: a list kept open outlives the mod objects a
// scan of the folder replaces.
struct Entry {
    QString name;
    QString modId;     // the descriptor's id, else the name
    QString url;       // the home page
    QString version;   // the descriptor's version, else the platform record's file id
    QStringList authors;
    QString fileName;
};

Entry entryOf(const Mod &mod);
QList<Entry> entriesOf(const QList<Mod *> &mods);

// The value is the row of the export dialog's format box.
enum Format : quint8 { Html = 0, Markdown = 1, PlainText = 2, Json = 3, Csv = 4, Custom = 5 };

enum OptionalField : int { Authors = 1, Url = 2, Version = 4, FileName = 8 };
using ExtraFields = int; // OptionalField bits

QString toHtml(const QList<Entry> &mods, ExtraFields fields);
QString toMarkdown(const QList<Entry> &mods, ExtraFields fields);
QString toPlainText(const QList<Entry> &mods, ExtraFields fields);
QString toJson(const QList<Entry> &mods, ExtraFields fields);
// RFC 4180: a value holding a comma, a double quote or a line break is quoted, its quotes doubled.
QString toCsv(const QList<Entry> &mods, ExtraFields fields);
// Placeholders "{name}", "{mod_id}", "{url}", "{version}", "{authors}" and "{filename}" are
// replaced in that order, verbatim.
QString toCustomTemplate(const QList<Entry> &mods, const QString &lineTemplate);

QString escapeMarkdown(QString text);
// A web address as the target of a Markdown link: percent-encoded, its parentheses escaped, so
// nothing after it is read as more link or as raw HTML.
QString markdownLinkTarget(const QString &url);

// The file suffix the export dialog proposes for a format, dot included.
QString fileSuffix(Format format);

} // namespace ModListExport
