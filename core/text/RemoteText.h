#pragma once

#include "core/text/SafeHtml.h"

#include <QString>

// Text from a platform (a project's description, a version's changelog) made into safe HTML at a
// cost bounded before any renderer sees it. The Markdown renderer's table extension fills every
// row to the width of its header, so a few kilobytes of one-cell rows under a wide header make
// megabytes of cells; its cost also grows faster than the number of columns. Safe on any thread.
namespace RemoteText {

enum class Format { Html, Markdown };

// Columns of one Markdown table; a wider table is not shown.
inline constexpr int maxTableColumns = 64;

// The beginning of Markdown, up to SafeHtml::maxInputLength characters, that ends before the
// line where its tables would pass SafeHtml::maxTableCells cells (counted as the renderer
// fills them) or a table would be wider than maxTableColumns, and before quotes nested deeper
// than SafeHtml::maxDepth. cut: something was left out.
struct Prefix {
    QString text;
    bool cut = false;
};
Prefix boundMarkdown(const QString &markdown);

// The text as SafeHtml::sanitize gives it: Markdown bounded, then rendered.
SafeHtml::Result toSafeHtml(const QString &text, Format format, SafeHtml::Images images);

} // namespace RemoteText
