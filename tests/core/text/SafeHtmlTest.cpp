#include "core/text/SafeHtml.h"

#include <QElapsedTimer>
#include <QTest>

class SafeHtmlTest : public QObject {
    Q_OBJECT

private slots:
    void fromHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("safe");

        QTest::newRow("empty") << "" << "";
        QTest::newRow("formatting kept") << "<p>Hello <b>bold</b> <em>world</em></p>"
                                         << "<p>Hello <b>bold</b> <em>world</em></p>";
        QTest::newRow("list kept") << "<ul>\n<li>a</li>\n<li>b</li>\n</ul>" << "<ul>\n<li>a</li>\n<li>b</li>\n</ul>";
        QTest::newRow("tag names in any case") << "<P>x</P>" << "<p>x</p>";
        QTest::newRow("line break written as xhtml") << "a<br />b" << "a<br>b";
        QTest::newRow("attributes dropped") << "<p style=\"color:white\" onclick=\"x()\">t</p>" << "<p>t</p>";
        QTest::newRow("web link kept") << "<a href=\"https://example.org/a?b=1&amp;c=2\" title=t>x</a>"
                                       << "<a href=\"https://example.org/a?b=1&amp;c=2\">x</a>";
        QTest::newRow("unquoted web link kept") << "<a href=http://example.org/>x</a>"
                                                << "<a href=\"http://example.org/\">x</a>";
        QTest::newRow("script link loses its address")
            << "<a href=\"javascript:alert(1)\">x</a>" << "<a>x</a>";
        QTest::newRow("file link loses its address") << "<a href='file:///etc/passwd'>x</a>" << "<a>x</a>";
        QTest::newRow("quote in an address cannot add attributes")
            << "<a href='https://e.org/\"onclick=\"x'>x</a>" << "<a href=\"https://e.org/%22onclick=%22x\">x</a>";
        QTest::newRow("script dropped with its content") << "a<script>alert('<b>')</script>b" << "ab";
        QTest::newRow("style dropped in any case") << "a<STYLE>p{}</style>b" << "ab";
        QTest::newRow("unclosed script drops the rest") << "a<script>x" << "a";
        QTest::newRow("image dropped") << "<img src=\"file:///home/u/secret.png\">x" << "x";
        QTest::newRow("unknown tag loses its tag, keeps its text") << "<form><input>t</form>" << "t";
        QTest::newRow("comment dropped") << "a<!-- <b> -->b" << "ab";
        QTest::newRow("doctype dropped") << "<!DOCTYPE html>t" << "t";
        QTest::newRow("stray angle brackets escaped") << "1 < 2 > 0" << "1 &lt; 2 &gt; 0";
        QTest::newRow("references kept") << "&lt;b&gt; &amp; &#169;" << "&lt;b&gt; &amp; &#169;";
        QTest::newRow("bare ampersand escaped") << "fish & chips" << "fish &amp; chips";
        QTest::newRow("unclosed tags closed") << "<ul><li><b>x" << "<ul><li><b>x</b></li></ul>";
        QTest::newRow("closing tag closes what it holds") << "<b><i>x</b>y</i>" << "<b><i>x</i></b>y";
        QTest::newRow("closing what is not open dropped") << "x</p></div>" << "x";
        QTest::newRow("struck text in the spelling the view knows") << "<del>a</del><strike>b</strike>"
                                                                    << "<s>a</s><s>b</s>";
        QTest::newRow("table kept with lines between its cells")
            << "<table class=x><thead><tr><th align=\"center\">A</th></tr></thead><tbody><tr>"
               "<td align=\"javascript:x\" style=\"color:red\">b</td></tr></tbody></table>"
            << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><thead><tr><th align=\"center\">A</th></tr>"
               "</thead><tbody><tr><td>b</td></tr></tbody></table>";
    }

    void fromHtml()
    {
        QFETCH(QString, html);
        QTEST(SafeHtml::fromHtml(html), "safe");
    }

    void keepsWebImagesWhenAsked_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("safe");
        QTest::newRow("web image with its size")
            << "<img src=\"https://e.org/a.png\" width=\"200\" height=100 onerror=\"x()\" alt='A \"pack\"'>"
            << "<img src=\"https://e.org/a.png\" alt=\"A &quot;pack&quot;\" width=\"200\" height=\"100\">";
        QTest::newRow("local image dropped") << "<img src=\"file:///home/u/secret.png\">x" << "x";
        QTest::newRow("script image dropped") << "<img src=\"javascript:alert(1)\">x" << "x";
        QTest::newRow("size that is no number dropped")
            << "<img src=https://e.org/a.png width=\"100%\">" << "<img src=\"https://e.org/a.png\">";
        QTest::newRow("quote cannot add attributes")
            << "<img src='https://e.org/\"onerror=\"x'>" << "<img src=\"https://e.org/%22onerror=%22x\">";
    }

    void keepsWebImagesWhenAsked()
    {
        QFETCH(QString, html);
        QTEST(SafeHtml::fromHtml(html, SafeHtml::Images::KeepWeb), "safe");
    }

    // Nesting past the bound keeps the text but no more tags, and ends quickly.
    void deepNestingIsBounded()
    {
        const int depth = 20000;
        const QString html = QString("<div>").repeated(depth) + "deep" + QString("</div>").repeated(depth);
        QElapsedTimer timer;
        timer.start();
        const QString safe = SafeHtml::fromHtml(html);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(safe.count("<div>"), SafeHtml::maxDepth);
        QCOMPARE(safe.count("</div>"), SafeHtml::maxDepth);
        QVERIFY(safe.contains("deep"));
    }

    // Only a prefix of a long text is read; its open tags are still closed.
    void longInputIsCut()
    {
        const QString html = "<p>" + QString(SafeHtml::maxInputLength * 4, 'x');
        const QString safe = SafeHtml::fromHtml(html);
        QVERIFY(safe.size() <= SafeHtml::maxInputLength + 8);
        QVERIFY(safe.startsWith("<p>x"));
        QVERIFY(safe.endsWith("x</p>"));
    }

    // The view lays a table out whole, every row as wide as the widest, at each width it takes,
    // and nested tables cost it steeply more: what it would have to lay out is bounded.
    void boundsWhatTheViewLaysOut_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("tables"); // kept
        QTest::addColumn<int>("images"); // kept
        QTest::addColumn<bool>("cut");
        const auto table = [](const QString &rows) { return "<table>" + rows + "</table>"; };
        const QString nest = table("<tr><td>1" + table("<tr><td>2" + table("<tr><td>3</td><td>4</td></tr>") +
                                                       "</td></tr>") + "</td></tr>");
        const QString image = QStringLiteral("<img src=\"https://e.org/a.png\">");
        QTest::newRow("ordinary table") << table("<tr><th>a</th></tr>" + QString("<tr><td>b</td></tr>").repeated(50)) + "after"
                                        << 1 << 0 << false;
        QTest::newRow("tables nested past the bound lose their structure") << nest + "after" << 2 << 0 << false;
        QTest::newRow("cells past the bound end the text")
            << table(QString("<tr><td>x</td></tr>").repeated(int(SafeHtml::maxTableCells) + 1)) + "after" << 1 << 0 << true;
        QTest::newRow("rows count as wide as the widest")
            << table("<tr>" + QString("<td>w</td>").repeated(100) + "</tr>" + QString("<tr><td>x</td></tr>").repeated(10)) + "after"
            << 1 << 0 << true;
        QTest::newRow("cells of all tables count") << table(QString("<tr><td>x</td></tr>").repeated(300)).repeated(2) + "after"
                                                   << 2 << 0 << true;
        QTest::newRow("images up to the bound") << image.repeated(SafeHtml::maxImages) + "after" << 0 << SafeHtml::maxImages << false;
        QTest::newRow("images past the bound dropped") << image.repeated(SafeHtml::maxImages + 5) << 0
                                                       << SafeHtml::maxImages << true;
        QTest::newRow("paragraph past the bound ends the text")
            << "<p>" + QString(SafeHtml::maxPieceLength + 1, 'x') + "</p><p>after</p>" << 0 << 0 << true;
        QTest::newRow("many paragraphs each within the bound")
            << QString("<p>" + QString(1000, 'x') + "</p>").repeated(40) + "after" << 0 << 0 << false;
        QTest::newRow("lines of preformatted text each within the bound")
            << "<pre>" + QString(QString(1000, 'x') + "\n").repeated(40) + "after</pre>" << 0 << 0 << false;
        QTest::newRow("a table's text counts whole")
            << table(QString("<tr><td>" + QString(1000, 'x') + "</td></tr>").repeated(40)) + "after" << 1 << 0 << true;
    }

    void boundsWhatTheViewLaysOut()
    {
        QFETCH(QString, html);
        QFETCH(bool, cut);
        const SafeHtml::Result result = SafeHtml::sanitize(html, SafeHtml::Images::KeepWeb);
        QTEST(int(result.html.count("<table")), "tables");
        QTEST(int(result.html.count("<img")), "images");
        QCOMPARE(result.cut, cut);
        QCOMPARE(result.html.contains("after"), !cut);
        QCOMPARE(result.html.count("<table"), result.html.count("</table>"));
        QVERIFY(result.html.count("<td>") <= SafeHtml::maxTableCells);
    }

    // Outside text for a tool tip keeps every character as text: no tag of its own survives, so
    // a view that renders rich text shows the markup instead of loading what it names.
    void plainTextStaysText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("local image") << QStringLiteral("<img src=\"file:///dev/zero\">");
        QTest::newRow("entity and quotes") << QStringLiteral("Tom &amp; \"Jerry\" <b>");
        QTest::newRow("lines and spaces") << QStringLiteral("one\n  two\tthree");
        QTest::newRow("qt rich text marker") << QStringLiteral("<qt>bold</qt>");
    }

    void plainTextStaysText()
    {
        QFETCH(QString, text);
        const QString shown = SafeHtml::fromPlainText(text);
        QVERIFY(shown.startsWith("<p style=\"white-space:pre-wrap\">"));
        QVERIFY(shown.endsWith("</p>"));
        const QString inner = shown.mid(shown.indexOf('>') + 1).chopped(4);
        QVERIFY2(!inner.contains('<') && !inner.contains('>') && !inner.contains('"'), qPrintable(inner));
        QString back = inner;
        back.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        QCOMPARE(back, text);
    }

    void emptyPlainTextGivesNoToolTip() { QVERIFY(SafeHtml::fromPlainText(QString()).isEmpty()); }
};

QTEST_GUILESS_MAIN(SafeHtmlTest)
#include "SafeHtmlTest.moc"
