#include "core/text/RemoteText.h"

#include "core/text/Markdown.h"

#include <QStringView>

namespace {

// A line without the quote markers and indentation of the blocks it sits in; depth: how many
// quote markers there were.
QStringView content(QStringView line, int *depth)
{
    qsizetype at = 0;
    *depth = 0;
    while (at < line.size() && (line[at] == u'>' || line[at].isSpace())) {
        *depth += line[at] == u'>';
        ++at;
    }
    return line.mid(at);
}

// The number of cells of a table's delimiter row ("| --- | :-: |"), or 0 when the line is none.
qint64 delimiterCells(QStringView line)
{
    line = line.trimmed();
    bool dash = false;
    bool pipe = false;
    for (const QChar c : line) {
        if (c == u'-')
            dash = true;
        else if (c == u'|')
            pipe = true;
        else if (c != u':' && !c.isSpace())
            return 0;
    }
    if (!dash || !pipe)
        return 0;
    if (line.startsWith(u'|'))
        line = line.mid(1);
    if (line.endsWith(u'|'))
        line.chop(1);
    return line.count(u'|') + 1;
}

} // namespace

namespace RemoteText {

Prefix boundMarkdown(const QString &markdown)
{
    const QStringView text = QStringView(markdown).left(SafeHtml::maxInputLength);
    const auto cutAt = [&](qsizetype at) { return Prefix{text.left(at).toString(), true}; };
    qint64 cells = 0;
    qint64 tableColumns = 0; // of the table the lines now belong to; 0: none
    qsizetype previousStart = -1; // of the line before, when it was not blank
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        int depth = 0;
        const QStringView line = content(text.mid(start, end - start), &depth);
        if (depth > SafeHtml::maxDepth)
            return cutAt(start);
        if (line.trimmed().isEmpty()) {
            tableColumns = 0;
            previousStart = -1;
        } else if (tableColumns > 0) {
            cells += tableColumns;
            if (cells > SafeHtml::maxTableCells)
                return cutAt(start);
            previousStart = start;
        } else {
            // The line before is the header row, as wide as this row when it is a table.
            const qint64 columns = previousStart < 0 ? 0 : delimiterCells(line);
            if (columns > maxTableColumns || cells + columns > SafeHtml::maxTableCells)
                return cutAt(previousStart);
            cells += columns;
            tableColumns = columns;
            previousStart = start;
        }
        start = end + 1;
    }
    return {text.toString(), markdown.size() > text.size()};
}

SafeHtml::Result toSafeHtml(const QString &text, Format format, SafeHtml::Images images)
{
    if (format == Format::Html)
        return SafeHtml::sanitize(text, images);
    const Prefix prefix = boundMarkdown(text);
    SafeHtml::Result result = SafeHtml::sanitize(renderMarkdownHtml(prefix.text), images);
    result.cut = result.cut || prefix.cut;
    return result;
}

} // namespace RemoteText
