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
