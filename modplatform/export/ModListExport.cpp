/*
 * Copies what a list shows of each mod into plain entries and writes those entries as text in one
 * of several formats. entryOf() settles the fallback values once, so the writers only choose and
 * format, each escaping for its own syntax. The fields bits pick what follows the name, except in
 * the template writer, where the user's text decides. HTML, Markdown, plain text and JSON leave
 * out an empty address, version or author list, while CSV writes an empty cell so that the columns
 * line up.
 */
#include "modplatform/export/ModListExport.h"

#include "minecraft/modindex/Packwiz.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace ModListExport {

namespace {

// The descriptor's version, else the file or version id of the mod's platform record.
QString listedVersionOf(const Mod &mod)
{
    const QString version = mod.version();
    // A mod with neither a version nor a platform record yields an empty text, which the writers
    // treat as no version.
    if (!version.isEmpty() || !mod.metadata())
        return version;
    return mod.metadata()->fileId.toString();
}

// Only web addresses become links: a descriptor may name any scheme.
bool isListedWebAddress(const QString &address)
{
    // The scheme is compared in lower case, and a text without one gives an empty scheme, so it
    // stays unlinked too.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Quotes a value only when it needs it: a plain one comes back unchanged, while a"b becomes "a""b"
// and a,b becomes "a,b". The inner quotes are doubled before the outer ones are added, or the
// outer ones would be doubled as well.
QString csvField(const QString &value)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); }))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

Entry entryOf(const Mod &mod)
{
    Entry entry;
    entry.name = mod.displayName();
    // The qualified call takes Resource's own version of the name, bypassing any override in Mod,
    // so this fallback can differ from entry.name.
    entry.modId = mod.details().modId.isEmpty() ? mod.Resource::displayName() : mod.details().modId;
    entry.url = mod.homepage();
    entry.version = listedVersionOf(mod);
    entry.authors = mod.details().authors;
    entry.fileName = mod.fileinfo().fileName();
    return entry;
}

QList<Entry> entriesOf(const QList<Mod *> &mods)
{
    QList<Entry> entries;
    entries.reserve(mods.size());
    // Each pointer is dereferenced unchecked, so the list must hold no null. The mods are needed
    // only during this call, as the entries are copies.
    for (const Mod *mod : mods)
        entries.append(entryOf(*mod));
    return entries;
}

QString toHtml(const QList<Entry> &mods, ExtraFields fields)
{
    QStringList items;
    for (const Entry &mod : mods) {
        // Escaped once here, since the same text serves as the link's label or, without a link,
        // stands alone.
        const QString name = mod.name.toHtmlEscaped();
        QString entry = name;
        if (fields & Url) {
            const QString url = mod.url;
            // An address that is empty or not a web address leaves the bare name. Escaping also
            // covers double quotes, so the address cannot end the href attribute early. Passing
            // both values to one arg() call fills them in a single pass, so a "%2" inside the
            // address is not taken for the name's place.
            if (!url.isEmpty() && isListedWebAddress(url))
                entry = QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), name);
        }
        if (fields & Version) {
            const QString version = mod.version;
            if (!version.isEmpty())
                entry += QStringLiteral(" [%1]").arg(version.toHtmlEscaped());
        }
        if ((fields & Authors) && !mod.authors.isEmpty())
            entry += QStringLiteral(" by ") + mod.authors.join(QStringLiteral(", ")).toHtmlEscaped();
        if (fields & FileName)
            entry += QStringLiteral(" (%1)").arg(mod.fileName.toHtmlEscaped());
        items.append(QStringLiteral("<li>%1</li>").arg(entry));
    }
    // The items go in as the value of a single placeholder, so percent signs in them are left
    // alone. With no mods the result is still a complete document with an empty list item area.
    return QStringLiteral("<html><body><ul>\n\t%1\n</ul></body></html>").arg(items.join(QStringLiteral("\n\t")));
}

QString escapeMarkdown(QString text)
{
    // The backslash has to come first, because each character is replaced over the whole text in
    // turn. So a_b becomes a\_b; with the backslash handled last, the one just added would be
    // doubled and the underscore would be live again.
    static const QString special = QStringLiteral("\\`*_{}[]<>()#+-.!|");
    for (const QChar c : special)
        text.replace(c, QStringLiteral("\\") + c);
    return text;
}

QString markdownLinkTarget(const QString &url)
{
    // Full encoding turns a space into "%20" but leaves parentheses as they are, and an unbalanced
    // one could end the link target early. So "a (b)" becomes "a%20\(b\)".
    QString target = QUrl(url).toString(QUrl::FullyEncoded);
    target.replace(QLatin1Char('('), QStringLiteral("\\(")).replace(QLatin1Char(')'), QStringLiteral("\\)"));
    return target;
}

QString toMarkdown(const QList<Entry> &mods, ExtraFields fields)
{
    QStringList lines;
    for (const Entry &mod : mods) {
        const QString name = escapeMarkdown(mod.name);
        QString entry = name;
        if (fields & Url) {
            const QString url = mod.url;
            if (!url.isEmpty() && isListedWebAddress(url))
                entry = QStringLiteral("[%1](%2)").arg(name, markdownLinkTarget(url));
        }
        if (fields & Version) {
            // Only the value is escaped, not the brackets added around it: version 1.2 is written
            // as [1\.2]. An empty version stays empty through the escaping, so the check below
            // still holds.
            const QString version = escapeMarkdown(mod.version);
            if (!version.isEmpty())
                entry += QStringLiteral(" [%1]").arg(version);
        }
        if ((fields & Authors) && !mod.authors.isEmpty())
            entry += QStringLiteral(" by ") + escapeMarkdown(mod.authors.join(QStringLiteral(", ")));
        if (fields & FileName)
            entry += QStringLiteral(" (%1)").arg(escapeMarkdown(mod.fileName));
        lines.append(QStringLiteral("- ") + entry);
    }
    return lines.join(QLatin1Char('\n'));
}

// Nothing is escaped and no link is made, so an address of any scheme is shown as it is. With
// fields 5, which is Authors and Version, a line reads "Name [1.2] by A, B": the order is fixed by
// the code, not by the bits.
QString toPlainText(const QList<Entry> &mods, ExtraFields fields)
{
    QStringList lines;
    for (const Entry &mod : mods) {
        QString line = mod.name;
        if (fields & Url) {
            const QString url = mod.url;
            if (!url.isEmpty())
                line += QStringLiteral(" (%1)").arg(url);
        }
        if (fields & Version) {
            const QString version = mod.version;
            if (!version.isEmpty())
                line += QStringLiteral(" [%1]").arg(version);
        }
        if ((fields & Authors) && !mod.authors.isEmpty())
            line += QStringLiteral(" by ") + mod.authors.join(QStringLiteral(", "));
        if (fields & FileName)
            line += QStringLiteral(" (%1)").arg(mod.fileName);
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// Values go in unescaped because QJsonDocument does the escaping. Authors become an array rather
// than joined text, and an empty value leaves its key out, so a reader must expect missing keys.
QString toJson(const QList<Entry> &mods, ExtraFields fields)
{
    QJsonArray list;
    for (const Entry &mod : mods) {
        QJsonObject entry{{QStringLiteral("name"), mod.name}};
        if (fields & Url) {
            const QString url = mod.url;
            if (!url.isEmpty())
                entry.insert(QStringLiteral("url"), url);
        }
        if (fields & Version) {
            const QString version = mod.version;
            if (!version.isEmpty())
                entry.insert(QStringLiteral("version"), version);
        }
        if ((fields & Authors) && !mod.authors.isEmpty())
            entry.insert(QStringLiteral("authors"), QJsonArray::fromStringList(mod.authors));
        if (fields & FileName)
            entry.insert(QStringLiteral("filename"), mod.fileName);
        list.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
}

// Writes no header row, so a reader must know the columns from the fields chosen: name, address,
// version, authors, file name, in that order. Empty values still take a cell, which gives every
// row the same number of cells.
QString toCsv(const QList<Entry> &mods, ExtraFields fields)
{
    QStringList rows;
    for (const Entry &mod : mods) {
        QStringList row{csvField(mod.name)};
        if (fields & Url)
            row.append(csvField(mod.url));
        if (fields & Version)
            row.append(csvField(mod.version));
        // Joined before quoting, so that several authors stay in one cell: A and B become "A,B"
        // with the quotes.
        if (fields & Authors)
            row.append(csvField(mod.authors.join(QLatin1Char(','))));
        if (fields & FileName)
            row.append(csvField(mod.fileName));
        rows.append(row.join(QLatin1Char(',')));
    }
    return rows.join(QLatin1Char('\n'));
}

QString toCustomTemplate(const QList<Entry> &mods, const QString &lineTemplate)
{
    QStringList lines;
    for (const Entry &mod : mods) {
        // Starts from a fresh copy of the template for each mod. A placeholder may occur more than
        // once, an unknown one stays as typed, and an empty value leaves nothing in its place.
        QString line = lineTemplate;
        line.replace(QStringLiteral("{name}"), mod.name);
        line.replace(QStringLiteral("{mod_id}"), mod.modId);
        line.replace(QStringLiteral("{url}"), mod.url);
        line.replace(QStringLiteral("{version}"), mod.version);
        line.replace(QStringLiteral("{authors}"), mod.authors.join(QStringLiteral(", ")));
        line.replace(QStringLiteral("{filename}"), mod.fileName);
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString fileSuffix(Format format)
{
    switch (format) {
    case Html:
        return QStringLiteral(".html");
    case Markdown:
        return QStringLiteral(".md");
    case Json:
        return QStringLiteral(".json");
    case Csv:
        return QStringLiteral(".csv");
    // Both share the ending below the switch, as does a value that names none of the formats.
    case PlainText:
    case Custom:
        break;
    }
    return QStringLiteral(".txt");
}

} // namespace ModListExport
