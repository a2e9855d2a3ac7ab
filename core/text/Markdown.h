#pragma once

#include <QString>

// Markdown to HTML as every description, changelog and document of the program is shown:
// raw HTML and links of any scheme pass through, soft line breaks become spaces. Malformed
// Markdown is not an error; the result is whatever the renderer makes of it.
QString renderMarkdownHtml(const QString &markdown);
