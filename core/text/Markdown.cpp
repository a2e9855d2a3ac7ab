#include "core/text/Markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <mutex>

namespace {

// Project descriptions are written for GitHub's dialect: tables, ~~strikethrough~~ and bare
// web addresses. Its tag filter is left out: every caller passes the result through the safe
// view, which decides what markup is kept.
constexpr const char *gfmExtensions[] = {"table", "strikethrough", "autolink"};

// The registry of extensions is global to the library and filled without a lock.
void registerExtensionsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

} // namespace

QString renderMarkdownHtml(const QString &markdown)
{
    registerExtensionsOnce();
    constexpr int options = CMARK_OPT_UNSAFE | CMARK_OPT_NOBREAKS;
    cmark_parser *parser = cmark_parser_new(options);
    if (!parser)
        return QString();
    for (const char *name : gfmExtensions) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), std::size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    QString result;
    if (document) {
        cmark_mem *memory = cmark_get_default_mem_allocator();
        if (char *html = cmark_render_html_with_mem(document, options, cmark_parser_get_syntax_extensions(parser),
                                                    memory)) {
            result = QString::fromUtf8(html);
            memory->free(html);
        }
        cmark_node_free(document);
    }
    cmark_parser_free(parser);
    return result;
}
