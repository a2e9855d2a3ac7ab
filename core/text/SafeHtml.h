#pragma once

#include <QString>

// HTML from outside (a news feed, release notes, a translated text) made fit for a rich-text
// view: only plain formatting tags survive (paragraphs, emphasis, headings, lists, code,
// quotes, tables), without their attributes but a table cell's alignment; a link keeps its address only when it is http(s); scripts,
// styles, images (unless asked for), forms and everything else are dropped, and the text in between is escaped.
// Only the first maxInputLength characters are read and at most maxDepth tags are open at
// once, tables nested deeper than maxTableDepth lose their structure, the text ends before the
// tables would hold more than maxTableCells cells or a paragraph or table more than
// maxPieceLength characters, and only the first maxImages images are kept, so hostile input
// costs the view little, also each time it lays the text out again at another width. Stateless; safe on any thread.
namespace SafeHtml {

inline constexpr qsizetype maxInputLength = 256 * 1024;
inline constexpr int maxDepth = 32;
inline constexpr int maxTableDepth = 2;
// Counted as the view makes them: every row as wide as the widest row of its table.
inline constexpr qint64 maxTableCells = 500;
inline constexpr qsizetype maxPieceLength = 10000;
inline constexpr int maxImages = 100;

// cut: something of the input is not shown (past a bound above).
struct Result {
    QString html;
    bool cut = false;
};

// What becomes of images: dropped, or kept when their address is http(s), with only their
// address, alternative text and numeric width and height (for views that load them within a cap).
enum class Images { Drop, KeepWeb };

Result sanitize(const QString &html, Images images = Images::Drop);
// The HTML of sanitize(), for views that do not say when it is cut.
QString fromHtml(const QString &html, Images images = Images::Drop);

// Text from outside (a description, a pack or mod name) made fit for a tool tip, a message box
// or any view that renders what merely looks like HTML as HTML: every character escaped, so
// `<img src="file:///…">` shows as those characters and reads nothing, with its line breaks and
// runs of spaces kept. Empty stays empty, so a view without a tool tip shows none.
QString fromPlainText(const QString &text);

} // namespace SafeHtml
