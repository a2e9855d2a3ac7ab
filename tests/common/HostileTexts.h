#pragma once

#include "core/text/RemoteText.h"

#include <QList>
#include <QString>

// Descriptions shaped to make a rich-text renderer slow: wide and long tables, nested tables,
// many images, emphasis and link floods. Each is made near `size` characters where its shape
// allows. Images point at imageBase (a loopback server), so that nothing reaches the internet.
namespace HostileTexts {

struct Text {
    QString name;
    QString text;
    RemoteText::Format format;
};

// The first line of every text, shown whatever is cut.
inline const QString firstLine = QStringLiteral("Begins here");

inline QString repeated(const QString &piece, qsizetype size)
{
    return piece.repeated(std::max<qsizetype>(1, size / piece.size()));
}

inline QList<Text> all(qsizetype size, const QString &imageBase)
{
    using enum RemoteText::Format;
    const QString nest = [] {
        // Ten tables, one in a cell of the other, of eight cells each.
        QString html = QStringLiteral("x");
        for (int depth = 0; depth < 10; ++depth)
            html = QStringLiteral("<table><tr><td>a</td><td>b</td><td>c</td><td>d</td></tr><tr><td>e</td><td>f</td>"
                                  "<td>g</td><td>%1</td></tr></table>")
                       .arg(html);
        return html;
    }();
    QList<Text> texts{
        // A header of a thousand columns over one-cell rows: the renderer fills every row.
        {QStringLiteral("wide header, one-cell rows"),
         QStringLiteral("|a").repeated(1000) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(1000) +
             QStringLiteral("|\n") + repeated(QStringLiteral("x\n"), size),
         Markdown},
        {QStringLiteral("wide table"),
         QStringLiteral("| ab ").repeated(size / 10) + QStringLiteral("|\n") +
             QStringLiteral("| -- ").repeated(size / 10) + QStringLiteral("|\n| x |\n"),
         Markdown},
        {QStringLiteral("long table"),
         QStringLiteral("| mod | side |\n|---|---|\n") + repeated(QStringLiteral("| Quick Stacks | both |\n"), size),
         Markdown},
        {QStringLiteral("nested tables"), repeated(nest, size), Html},
        {QStringLiteral("nested tables in markdown"), repeated(nest + QStringLiteral("\n\n"), size), Markdown},
        {QStringLiteral("oversized images"),
         repeated(QStringLiteral("<img src=\"%1/i.png\" width=\"99999\" height=\"99999\">").arg(imageBase), size),
         Html},
        {QStringLiteral("nested emphasis"), repeated(QStringLiteral("*a **b "), size), Markdown},
        {QStringLiteral("reference links"),
         [&] {
             QString defs;
             QString uses;
             for (int i = 0; defs.size() + uses.size() < size; ++i) {
                 defs += QStringLiteral("[r%1]: https://example.org/%1\n").arg(i);
                 uses += QStringLiteral("[r%1] ").arg(i);
             }
             return uses + QStringLiteral("\n\n") + defs;
         }(),
         Markdown},
        {QStringLiteral("bare addresses"), repeated(QStringLiteral("www.example.org/x "), size), Markdown},
        {QStringLiteral("one long word"), QString(size, u'w'), Markdown},
        {QStringLiteral("deep quotes"), QString(size, u'>') + QStringLiteral(" x"), Markdown},
    };
    for (Text &text : texts)
        text.text.prepend(text.format == Markdown ? firstLine + QStringLiteral("\n\n") : QStringLiteral("<p>%1</p>").arg(firstLine));
    return texts;
}

} // namespace HostileTexts
