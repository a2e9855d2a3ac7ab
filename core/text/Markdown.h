#pragma once

#include <QString>

// Markdown to HTML as every description, changelog and document of the program is shown, in
// GitHub's dialect (tables, strikethrough, bare web addresses as links): raw HTML and links of
// any scheme pass through, soft line breaks become spaces. Safe on any thread. Malformed
// Markdown is not an error; the result is whatever the renderer makes of it.
QString renderMarkdownHtml(const QString &markdown);
