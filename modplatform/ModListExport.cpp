/*
 * Renders a list of mods as text in one of several formats and names the file suffix for each. A
 * writer walks the mods in the order given, builds one entry per mod and joins the entries; the
 * field flags choose what goes in, except in the template writer, where the placeholders do.
 * Shared helpers settle which version, id and file name is listed, so the formats agree on them.
 * They return raw values, since each syntax needs its own escaping. No state is kept between
 * calls, and the mod pointers must not be null.
 */
#include "modplatform/ModListExport.h"

#include "modplatform/packwiz/Packwiz.h"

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
    // Without a platform record the empty version is returned as it is, so callers that put
    // brackets around it test for that first.
    if (!version.isEmpty() || !mod.metadata())
        return version;
    return mod.metadata()->fileId.toString();
}

QString listedFileNameOf(const Mod &mod)
{
    return mod.fileinfo().fileName();
}

QString listedModIdOf(const Mod &mod)
{
    // The qualified call runs Resource's own displayName, bypassing any override in Mod.
    const QString id = mod.details().modId;
    return id.isEmpty() ? mod.Resource::displayName() : id;
}

// Only web addresses become links: a descriptor may name any scheme.
bool isListedWebAddress(const QString &address)
{
    // An address with no scheme gives an empty string here and is refused.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Quotes a value only when it holds a comma, a quote or a line break; others pass unchanged.
QString csvField(const QString &value)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); }))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // 5" disk becomes "5"" disk".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString toHtml(const QList<Mod *> &mods, ExtraFields fields)
{
    QStringList items;
    for (const Mod *mod : mods) {
        // Escaped once here, then used both as the bare entry and as the link text.
        const QString name = mod->displayName().toHtmlEscaped();
        QString entry = name;
        if (fields & Url) {
            const QString url = mod->homepage();
            // One arg call fills both places, so a %2 inside the address is not taken for the
            // name's placeholder. Escaping also covers double quotes, which would otherwise end
            // the href attribute.
            if (!url.isEmpty() && isListedWebAddress(url))
                entry = QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), name);
        }
        if (fields & Version) {
            const QString version = listedVersionOf(*mod);
            if (!version.isEmpty())
                entry += QStringLiteral(" [%1]").arg(version.toHtmlEscaped());
        }
        if ((fields & Authors) && !mod->details().authors.isEmpty())
            entry += QStringLiteral(" by ") + mod->details().authors.join(QStringLiteral(", ")).toHtmlEscaped();
        if (fields & FileName)
            entry += QStringLiteral(" (%1)").arg(listedFileNameOf(*mod).toHtmlEscaped());
        items.append(QStringLiteral("<li>%1</li>").arg(entry));
    }
    return QStringLiteral("<html><body><ul>\n\t%1\n</ul></body></html>").arg(items.join(QStringLiteral("\n\t")));
}

QString escapeMarkdown(QString text)
{
    // The backslash must stay first. Every pass runs over the result of the earlier ones, so in a
    // later place it would double the backslashes they added. As it stands, a\_b becomes a\\_b and
    // then a\\\_b.
    static const QString special = QStringLiteral("\\`*_{}[]<>()#+-.!|");
    for (const QChar c : special)
        text.replace(c, QStringLiteral("\\") + c);
    return text;
}

QString toMarkdown(const QList<Mod *> &mods, ExtraFields fields)
{
    QStringList lines;
    for (const Mod *mod : mods) {
        const QString name = escapeMarkdown(mod->displayName());
        QString entry = name;
        if (fields & Url) {
            const QString url = mod->homepage();
            if (!url.isEmpty() && isListedWebAddress(url))
                entry = QStringLiteral("[%1](%2)").arg(name, url);
        }
        if (fields & Version) {
            // Only the value is escaped; the brackets added around it are meant literally. An
            // empty version stays empty through escaping, so the test still holds.
            const QString version = escapeMarkdown(listedVersionOf(*mod));
            if (!version.isEmpty())
                entry += QStringLiteral(" [%1]").arg(version);
        }
        if ((fields & Authors) && !mod->details().authors.isEmpty())
            entry += QStringLiteral(" by ") + escapeMarkdown(mod->details().authors.join(QStringLiteral(", ")));
        if (fields & FileName)
            entry += QStringLiteral(" (%1)").arg(escapeMarkdown(listedFileNameOf(*mod)));
        lines.append(QStringLiteral("- ") + entry);
    }
    return lines.join(QLatin1Char('\n'));
}

QString toPlainText(const QList<Mod *> &mods, ExtraFields fields)
{
    QStringList lines;
    for (const Mod *mod : mods) {
        QString line = mod->displayName();
        if (fields & Url) {
            // No scheme check here: the address is printed as text and not made into a link.
            const QString url = mod->homepage();
            if (!url.isEmpty())
                line += QStringLiteral(" (%1)").arg(url);
        }
        if (fields & Version) {
            const QString version = listedVersionOf(*mod);
            if (!version.isEmpty())
                line += QStringLiteral(" [%1]").arg(version);
        }
        if ((fields & Authors) && !mod->details().authors.isEmpty())
            line += QStringLiteral(" by ") + mod->details().authors.join(QStringLiteral(", "));
        if (fields & FileName)
            line += QStringLiteral(" (%1)").arg(listedFileNameOf(*mod));
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString toJson(const QList<Mod *> &mods, ExtraFields fields)
{
    QJsonArray list;
    for (const Mod *mod : mods) {
        // The name is always written, while an empty address, version or author list leaves its
        // key out, so a reader of the output has to expect missing keys.
        QJsonObject entry{{QStringLiteral("name"), mod->displayName()}};
        if (fields & Url) {
            const QString url = mod->homepage();
            if (!url.isEmpty())
                entry.insert(QStringLiteral("url"), url);
        }
        if (fields & Version) {
            const QString version = listedVersionOf(*mod);
            if (!version.isEmpty())
                entry.insert(QStringLiteral("version"), version);
        }
        // Authors stay separate array elements here, so a name containing a comma is not split.
        if ((fields & Authors) && !mod->details().authors.isEmpty())
            entry.insert(QStringLiteral("authors"), QJsonArray::fromStringList(mod->details().authors));
        if (fields & FileName)
            entry.insert(QStringLiteral("filename"), listedFileNameOf(*mod));
        list.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
}

// Writes no header row. The column order is name, address, version, authors, file name, less the
// fields not chosen.
QString toCsv(const QList<Mod *> &mods, ExtraFields fields)
{
    QStringList rows;
    for (const Mod *mod : mods) {
        QStringList row{csvField(mod->displayName())};
        // Appended even when empty, unlike in the other formats: skipping it for one mod would
        // shift that row's later columns.
        if (fields & Url)
            row.append(csvField(mod->homepage()));
        if (fields & Version)
            row.append(csvField(listedVersionOf(*mod)));
        // The bare comma makes csvField quote the field once there are two authors: A and B give
        // "A,B", still one column.
        if (fields & Authors)
            row.append(csvField(mod->details().authors.join(QLatin1Char(','))));
        if (fields & FileName)
            row.append(csvField(listedFileNameOf(*mod)));
        rows.append(row.join(QLatin1Char(',')));
    }
    return rows.join(QLatin1Char('\n'));
}

QString toCustomTemplate(const QList<Mod *> &mods, const QString &lineTemplate)
{
    QStringList lines;
    for (const Mod *mod : mods) {
        // Each mod starts from a fresh copy of the template. Placeholders match by exact case, and
        // one whose value is empty simply disappears from the line.
        QString line = lineTemplate;
        line.replace(QStringLiteral("{name}"), mod->displayName());
        line.replace(QStringLiteral("{mod_id}"), listedModIdOf(*mod));
        line.replace(QStringLiteral("{url}"), mod->homepage());
        line.replace(QStringLiteral("{version}"), listedVersionOf(*mod));
        line.replace(QStringLiteral("{authors}"), mod->details().authors.join(QStringLiteral(", ")));
        line.replace(QStringLiteral("{filename}"), listedFileNameOf(*mod));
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
    case PlainText:
    case Custom:
        // Both share the suffix after the switch, which also serves a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral(".txt");
}

} // namespace ModListExport
