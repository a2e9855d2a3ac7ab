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
    }

    void render()
    {
        QFETCH(QString, markdown);
        QTEST(renderMarkdownHtml(markdown), "html");
    }
};

QTEST_GUILESS_MAIN(MarkdownTest)
#include "MarkdownTest.moc"
