#include "core/text/RemoteText.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

QString table(int columns, int rows, const QString &row)
{
    return QStringLiteral("|a").repeated(columns) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(columns) +
           QStringLiteral("|\n") + QString(row + QLatin1Char('\n')).repeated(rows);
}

} // namespace

class RemoteTextTest : public QObject {
    Q_OBJECT

private slots:
    // The renderer fills every row of a table to its header's width: the cells are counted so
    // before it sees the text, and the text ends before the row that passes the bound.
    void markdownEndsBeforeTheBound_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("kept"); // empty: all of it
        const QString intro = QStringLiteral("Intro\n\n");
        QTest::newRow("ordinary table") << intro + table(3, 20, "| x | y | z |") << QString();
        QTest::newRow("table in a quote") << "> | a | b |\n> |---|---|\n> | 1 | 2 |\n" << QString();
        QTest::newRow("rows filled to a wide header")
            << intro + table(50, 30, "x") << intro + table(50, 9, "x");
        QTest::newRow("rows of tables one after the other")
            << intro + table(10, 30, "x") + "\n" + table(10, 30, "x")
            << intro + table(10, 30, "x") + "\n" + table(10, 18, "x");
        QTest::newRow("table wider than the bound")
            << intro + table(RemoteText::maxTableColumns + 1, 1, "x") << intro;
        QTest::newRow("table as wide as the bound") << intro + table(RemoteText::maxTableColumns, 1, "x") << QString();
        QTest::newRow("dashes without pipes are no table") << QStringLiteral("a\n---\n").repeated(2000) << QString();
        QTest::newRow("quotes nested past the bound")
            << intro + QString(SafeHtml::maxDepth + 1, '>') + " deep\n" << intro;
    }

    void markdownEndsBeforeTheBound()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, kept);
        const RemoteText::Prefix prefix = RemoteText::boundMarkdown(markdown);
        QCOMPARE(prefix.text, kept.isEmpty() ? markdown : kept);
        QCOMPARE(prefix.cut, !kept.isEmpty());
        // What is kept renders within the cell bound, so the sanitizer keeps all of it.
        const SafeHtml::Result html = RemoteText::toSafeHtml(markdown, RemoteText::Format::Markdown, SafeHtml::Images::Drop);
        QCOMPARE(html.cut, prefix.cut);
    }

    void longTextIsCut()
    {
        const QString markdown(SafeHtml::maxInputLength + 10, 'x');
        const RemoteText::Prefix prefix = RemoteText::boundMarkdown(markdown);
        QCOMPARE(prefix.text.size(), SafeHtml::maxInputLength);
        QVERIFY(prefix.cut);
    }

    // A few kilobytes of one-cell rows under a wide header took the renderer seconds and hundreds
    // of megabytes.
    void wideHeaderOverManyRowsIsCheap()
    {
        const QString markdown = table(RemoteText::maxTableColumns, 20000, "x");
        QElapsedTimer timer;
        timer.start();
        const SafeHtml::Result html = RemoteText::toSafeHtml(markdown, RemoteText::Format::Markdown, SafeHtml::Images::Drop);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(html.cut);
        QVERIFY(html.html.size() < 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(RemoteTextTest)
#include "RemoteTextTest.moc"
