#include "core/text/Markdown.h"

#include <cmark.h>

#include <cstdlib>

QString renderMarkdownHtml(const QString &markdown)
{
    const QByteArray utf8 = markdown.toUtf8();
    char *html = cmark_markdown_to_html(utf8.constData(), std::size_t(utf8.size()),
                                        CMARK_OPT_UNSAFE | CMARK_OPT_NOBREAKS);
    if (!html)
        return QString();
    QString result = QString::fromUtf8(html);
    // cmark allocates with the C allocator by default.
    std::free(html);
    return result;
}
