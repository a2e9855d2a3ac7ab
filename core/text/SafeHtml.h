#pragma once

#include <QString>

// HTML from outside (a news feed, release notes, a translated text) made fit for a rich-text
// view: only plain formatting tags survive (paragraphs, emphasis, headings, lists, code,
// quotes, tables), without their attributes but a table cell's alignment; a link keeps its address only when it is http(s); scripts,
// styles, images (unless asked for), forms and everything else are dropped, and the text in between is escaped.
// Only the first maxInputLength characters are read and at most maxDepth tags are open at
// once, so hostile input costs the view little. Stateless; safe on any thread.
namespace SafeHtml {

inline constexpr qsizetype maxInputLength = 256 * 1024;
inline constexpr int maxDepth = 32;

// What becomes of images: dropped, or kept when their address is http(s), with only their
// address, alternative text and numeric width and height (for views that load them within a cap).
enum class Images { Drop, KeepWeb };

QString fromHtml(const QString &html, Images images = Images::Drop);

// Text from outside (a description, a pack or mod name) made fit for a tool tip, a message box
// or any view that renders what merely looks like HTML as HTML: every character escaped, so
// `<img src="file:///…">` shows as those characters and reads nothing, with its line breaks and
// runs of spaces kept. Empty stays empty, so a view without a tool tip shows none.
QString fromPlainText(const QString &text);

} // namespace SafeHtml
