#include "core/text/Markdown.h"

#include <QTest>

class MarkdownTest : public QObject {
    Q_OBJECT

private slots:
    void render_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");

        QTest::newRow("empty") << "" << "";
        QTest::newRow("emphasis") << "Hello *world*" << "<p>Hello <em>world</em></p>\n";
        QTest::newRow("soft break becomes a space") << "a\nb" << "<p>a b</p>\n";
        QTest::newRow("hard break stays") << "a  \nb" << "<p>a<br />\nb</p>\n";
        QTest::newRow("raw html passes") << "<div>x</div>" << "<div>x</div>\n";
        QTest::newRow("link of any scheme passes")
            << "[x](file:///tmp/x)" << "<p><a href=\"file:///tmp/x\">x</a></p>\n";
        QTest::newRow("list") << "- a\n- b" << "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n";
        QTest::newRow("non-ascii text") << "\u00e4\u00df \u2603" << "<p>\u00e4\u00df \u2603</p>\n";
        QTest::newRow("malformed is no error") << "**open" << "<p>**open</p>\n";
        QTest::newRow("strikethrough") << "~~old~~ new" << "<p><del>old</del> new</p>\n";
        QTest::newRow("bare web address becomes a link")
            << "see https://example.org/x" << "<p>see <a href=\"https://example.org/x\">https://example.org/x</a></p>\n";
        QTest::newRow("table")
            << "| a | b |\n|---|:-:|\n| 1 | 2 |"
            << "<table>\n<thead>\n<tr>\n<th>a</th>\n<th align=\"center\">b</th>\n</tr>\n</thead>\n<tbody>\n"
               "<tr>\n<td>1</td>\n<td align=\"center\">2</td>\n</tr>\n</tbody>\n</table>\n";
    }

    void render()
    {
        QFETCH(QString, markdown);
        QTEST(renderMarkdownHtml(markdown), "html");
    }
};

QTEST_GUILESS_MAIN(MarkdownTest)
#include "MarkdownTest.moc"
