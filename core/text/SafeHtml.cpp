#include "core/text/SafeHtml.h"

#include <QList>
#include <QSet>
#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Formatting that cannot reach outside the view. Everything else loses its tag, keeps its text.
bool isKeptTag(const QString &name)
{
    static const QSet<QString> kept{
        QStringLiteral("p"),      QStringLiteral("br"),   QStringLiteral("hr"),  QStringLiteral("b"),
        QStringLiteral("strong"), QStringLiteral("i"),    QStringLiteral("em"),  QStringLiteral("u"),
        QStringLiteral("s"),      QStringLiteral("code"), QStringLiteral("pre"),
        QStringLiteral("tt"),     QStringLiteral("blockquote"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("li"),     QStringLiteral("dl"),   QStringLiteral("dt"),  QStringLiteral("dd"),
        QStringLiteral("h1"),     QStringLiteral("h2"),   QStringLiteral("h3"),  QStringLiteral("h4"),
        QStringLiteral("h5"),     QStringLiteral("h6"),   QStringLiteral("a"),   QStringLiteral("div"),
        QStringLiteral("span"),   QStringLiteral("sub"),  QStringLiteral("sup"), QStringLiteral("small"),
        QStringLiteral("center"), QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
        QStringLiteral("tfoot"),  QStringLiteral("tr"),   QStringLiteral("th"),  QStringLiteral("td")};
    return kept.contains(name);
}

bool isVoidTag(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr");
}

// Elements whose content is no text for the reader: it goes with the tag.
bool dropsContent(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("head") ||
           name == QLatin1String("title") || name == QLatin1String("template") || name == QLatin1String("textarea") ||
           name == QLatin1String("iframe") || name == QLatin1String("object") || name == QLatin1String("noscript");
}

// Elements that start a piece of their own in the view's layout.
bool isBlock(const QString &name)
{
    static const QSet<QString> blocks{
        QStringLiteral("p"),  QStringLiteral("hr"), QStringLiteral("pre"), QStringLiteral("blockquote"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),  QStringLiteral("dl"),
        QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("h1"),  QStringLiteral("h2"),
        QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),  QStringLiteral("h6"),
        QStringLiteral("div"), QStringLiteral("center")};
    return blocks.contains(name);
}

bool isTablePart(const QString &name)
{
    return name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot") ||
           name == QLatin1String("tr") || name == QLatin1String("td") || name == QLatin1String("th");
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_';
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    bool selfClosing = false;
    QString href; // of an opening "a"
    QString src;  // of an "img", with its alternative text and size
    QString alt;
    QString width;
    QString height;
    QString align; // of a table cell
};

// An absolute web address, escaped for a quoted attribute; empty for anything else.
QString webAddress(const QString &value)
{
    const QUrl url(value.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

bool isNumber(const QString &value)
{
    return !value.isEmpty() && value.size() <= 5 &&
           std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); });
}

class Sanitizer {
public:
    Sanitizer(QStringView input, SafeHtml::Images images) : m_in(input), m_images(images) {}

    SafeHtml::Result run()
    {
        while (m_pos < m_in.size()) {
            const QChar c = m_in[m_pos];
            if (c == u'<')
                markup();
            else if (c == u'&')
                entity();
            else
                text(c);
        }
        while (!m_open.isEmpty())
            closeTop();
        return {m_out, m_cut};
    }

    void markCut() { m_cut = true; }

private:
    void text(QChar c)
    {
        ++m_pos;
        if (c == u'\n' && m_tables.isEmpty() && m_open.contains(QLatin1String("pre")))
            m_pieceLength = 0;
        else
            grow(1);
        if (c == u'>')
            m_out += QLatin1String("&gt;");
        else if (c == u'"')
            m_out += QLatin1String("&quot;");
        else
            m_out += c;
    }

    // A well-formed reference stays as written; any other "&" is a character of the text.
    void entity()
    {
        qsizetype end = m_pos + 1;
        if (end < m_in.size() && m_in[end] == u'#')
            ++end;
        const qsizetype nameStart = end;
        while (end < m_in.size() && end - nameStart < 32 && m_in[end].isLetterOrNumber())
            ++end;
        grow(1);
        if (end > nameStart && end < m_in.size() && m_in[end] == u';') {
            m_out += m_in.mid(m_pos, end + 1 - m_pos);
            m_pos = end + 1;
            return;
        }
        m_out += QLatin1String("&amp;");
        ++m_pos;
    }

    // The view lays out a paragraph, or a table with all it holds, in one piece, at every width
    // it takes; past the bound the text ends.
    void grow(qsizetype characters)
    {
        m_pieceLength += characters;
        if (m_pieceLength <= SafeHtml::maxPieceLength)
            return;
        m_pos = m_in.size();
        m_cut = true;
    }

    void markup()
    {
        const QStringView rest = m_in.mid(m_pos);
        if (rest.startsWith(u"<!--")) {
            skipPast(u"-->");
            return;
        }
        if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?')) {
            skipPast(u">");
            return;
        }
        const bool closing = rest.size() > 1 && rest[1] == u'/';
        const qsizetype nameAt = closing ? 2 : 1;
        if (rest.size() <= nameAt || !rest[nameAt].isLetter()) {
            m_out += QLatin1String("&lt;");
            ++m_pos;
            return;
        }
        m_pos += nameAt;
        Tag tag = readTag();
        tag.closing = closing;
        apply(tag);
    }

    // From the tag's name to past its ">", reading only what a kept tag may carry.
    Tag readTag()
    {
        Tag tag;
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isNameChar(m_in[m_pos]))
            ++m_pos;
        tag.name = m_in.mid(start, m_pos - start).toString().toLower();
        // Qt's rich text strikes out only "s"; the other spellings mean the same.
        if (tag.name == QLatin1String("del") || tag.name == QLatin1String("strike"))
            tag.name = QStringLiteral("s");
        while (m_pos < m_in.size() && m_in[m_pos] != u'>') {
            const QChar c = m_in[m_pos];
            if (c == u'/') {
                tag.selfClosing = true;
                ++m_pos;
            } else if (isNameChar(c)) {
                readAttribute(tag);
            } else {
                ++m_pos;
            }
        }
        if (m_pos < m_in.size())
            ++m_pos; // the ">"
        return tag;
    }

    void readAttribute(Tag &tag)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isNameChar(m_in[m_pos]))
            ++m_pos;
        const QString name = m_in.mid(start, m_pos - start).toString().toLower();
        tag.selfClosing = false;
        skipSpace();
        if (m_pos >= m_in.size() || m_in[m_pos] != u'=')
            return;
        ++m_pos;
        skipSpace();
        QString value;
        if (m_pos < m_in.size() && (m_in[m_pos] == u'"' || m_in[m_pos] == u'\'')) {
            const QChar quote = m_in[m_pos++];
            const qsizetype end = m_in.indexOf(quote, m_pos);
            const qsizetype stop = end < 0 ? m_in.size() : end;
            value = m_in.mid(m_pos, stop - m_pos).toString();
            m_pos = end < 0 ? stop : stop + 1;
        } else {
            const qsizetype valueStart = m_pos;
            while (m_pos < m_in.size() && !m_in[m_pos].isSpace() && m_in[m_pos] != u'>')
                ++m_pos;
            value = m_in.mid(valueStart, m_pos - valueStart).toString();
        }
        if (name == QLatin1String("href"))
            tag.href = value;
        else if (name == QLatin1String("src"))
            tag.src = value;
        else if (name == QLatin1String("alt"))
            tag.alt = value;
        else if (name == QLatin1String("width"))
            tag.width = value;
        else if (name == QLatin1String("height"))
            tag.height = value;
        else if (name == QLatin1String("align"))
            tag.align = value.trimmed().toLower();
    }

    void skipSpace()
    {
        while (m_pos < m_in.size() && m_in[m_pos].isSpace())
            ++m_pos;
    }

    void skipPast(QStringView end)
    {
        const qsizetype at = m_in.indexOf(end, m_pos, Qt::CaseInsensitive);
        m_pos = at < 0 ? m_in.size() : at + end.size();
    }

    void apply(const Tag &tag)
    {
        if (dropsContent(tag.name)) {
            if (!tag.closing && !tag.selfClosing)
                skipPast(QString(QLatin1String("</") + tag.name));
            if (!tag.closing && !tag.selfClosing && m_pos < m_in.size())
                skipPast(u">");
            return;
        }
        if (tag.name == QLatin1String("img")) {
            if (!tag.closing && m_images == SafeHtml::Images::KeepWeb)
                image(tag);
            return;
        }
        if (!isKeptTag(tag.name))
            return;
        if (m_tables.isEmpty() && isBlock(tag.name))
            m_pieceLength = 0;
        if ((tag.name == QLatin1String("table") || isTablePart(tag.name)) && !tablePartKept(tag))
            return;
        if (tag.closing) {
            close(tag.name);
            return;
        }
        if (isVoidTag(tag.name)) {
            m_out += QLatin1Char('<') + tag.name + QLatin1Char('>');
            return;
        }
        // Deeper tags lose their formatting; their text stays.
        if (m_open.size() >= SafeHtml::maxDepth)
            return;
        m_out += QLatin1Char('<') + tag.name;
        if (tag.name == QLatin1String("a")) {
            if (const QString href = webAddress(decodeReferences(tag.href)); !href.isEmpty())
                m_out += QLatin1String(" href=\"") + href + QLatin1Char('"');
        }
        tableAttributes(tag);
        m_out += QLatin1Char('>');
        m_open.append(tag.name);
    }

    // Qt lays a table out whole, at every width the view takes, with every row filled to the
    // widest one, and nested tables cost it steeply more. Tables deeper than the bound lose
    // their structure (a row starts a line, a cell is a space); past the cell bound the text
    // ends. Returns whether the tag goes on as usual.
    bool tablePartKept(const Tag &tag)
    {
        const bool table = tag.name == QLatin1String("table");
        if (m_flattened > 0 || (table && !tag.closing && m_tables.size() >= SafeHtml::maxTableDepth) ||
            (!table && m_tables.isEmpty())) {
            if (table)
                m_flattened = std::max(0, m_flattened + (tag.closing ? -1 : 1));
            else if (!tag.closing && tag.name == QLatin1String("tr"))
                m_out += QLatin1String("<br>");
            else if (!tag.closing && (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")))
                m_out += QLatin1Char(' ');
            return false;
        }
        if (tag.closing || m_open.size() >= SafeHtml::maxDepth)
            return true;
        if (table) {
            m_tables.append(TableShape{});
            return true;
        }
        TableShape &shape = m_tables.last();
        if (tag.name == QLatin1String("tr")) {
            ++shape.rows;
            shape.cellsInRow = 0;
        } else if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) {
            shape.rows = std::max(shape.rows, qint64(1));
            shape.columns = std::max(shape.columns, ++shape.cellsInRow);
        }
        qint64 cells = m_closedCells;
        for (const TableShape &open : std::as_const(m_tables))
            cells += open.rows * open.columns;
        if (cells <= SafeHtml::maxTableCells)
            return true;
        m_pos = m_in.size();
        m_cut = true;
        return false;
    }

    // A table gets lines between its cells, or its columns run into each other; a cell keeps
    // only a known alignment.
    void tableAttributes(const Tag &tag)
    {
        if (tag.name == QLatin1String("table")) {
            m_out += QLatin1String(" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"");
            return;
        }
        const bool cell = tag.name == QLatin1String("td") || tag.name == QLatin1String("th");
        if (cell && (tag.align == QLatin1String("left") || tag.align == QLatin1String("center") ||
                     tag.align == QLatin1String("right")))
            m_out += QLatin1String(" align=\"") + tag.align + QLatin1Char('"');
    }

    void image(const Tag &tag)
    {
        const QString src = webAddress(decodeReferences(tag.src));
        if (src.isEmpty())
            return;
        // Each image is fetched, decoded and laid out by the view.
        if (++m_imageCount > SafeHtml::maxImages) {
            m_cut = true;
            return;
        }
        m_out += QLatin1String("<img src=\"") + src + QLatin1Char('"');
        if (!tag.alt.isEmpty())
            m_out += QLatin1String(" alt=\"") + decodeReferences(tag.alt).toHtmlEscaped() + QLatin1Char('"');
        for (const auto &[name, value] : {std::pair{"width", tag.width}, std::pair{"height", tag.height}}) {
            if (isNumber(value.trimmed()))
                m_out += QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + value.trimmed() + QLatin1Char('"');
        }
        m_out += QLatin1Char('>');
    }

    // A closing tag closes what was opened after its element; one that closes nothing open is
    // dropped.
    void close(const QString &name)
    {
        const qsizetype at = m_open.lastIndexOf(name);
        if (at < 0)
            return;
        while (m_open.size() > at)
            closeTop();
    }

    void closeTop()
    {
        const QString name = m_open.takeLast();
        if (name == QLatin1String("table") && !m_tables.isEmpty()) {
            const TableShape shape = m_tables.takeLast();
            m_closedCells += shape.rows * shape.columns;
            if (m_tables.isEmpty())
                m_pieceLength = 0;
        }
        m_out += QLatin1String("</") + name + QLatin1Char('>');
    }

    // The few references an address needs to be read as written.
    static QString decodeReferences(QString value)
    {
        value.replace(QLatin1String("&quot;"), QLatin1String("\""));
        value.replace(QLatin1String("&#39;"), QLatin1String("'"));
        value.replace(QLatin1String("&lt;"), QLatin1String("<"));
        value.replace(QLatin1String("&gt;"), QLatin1String(">"));
        value.replace(QLatin1String("&amp;"), QLatin1String("&"));
        return value;
    }

    // The cells Qt makes of a table: every row as wide as its widest.
    struct TableShape {
        qint64 rows = 0;
        qint64 columns = 0;
        qint64 cellsInRow = 0;
    };

    QStringView m_in;
    SafeHtml::Images m_images;
    qsizetype m_pos = 0;
    QString m_out;
    QList<QString> m_open;
    QList<TableShape> m_tables; // the kept tables open now, outermost first
    qint64 m_closedCells = 0;
    qsizetype m_pieceLength = 0; // characters of the piece laid out as one so far
    int m_flattened = 0; // tables open past the depth bound
    int m_imageCount = 0;
    bool m_cut = false;
};

} // namespace

namespace SafeHtml {

Result sanitize(const QString &html, Images images)
{
    Sanitizer sanitizer(QStringView(html).left(maxInputLength), images);
    if (html.size() > maxInputLength)
        sanitizer.markCut();
    return sanitizer.run();
}

QString fromHtml(const QString &html, Images images)
{
    return sanitize(html, images).html;
}

QString fromPlainText(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

} // namespace SafeHtml
