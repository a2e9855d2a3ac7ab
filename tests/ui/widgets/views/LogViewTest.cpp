/*
 * Drives a log view with small Qt item models and checks the text document it keeps in step with
 * them: row text and formats, search, scrolling, resets and the cut of very long lines. A test
 * fills a model, hands it to the view, changes one of the two and reads the result back as plain
 * lines, a character format, a cursor or a scroll bar value. Each test builds its own model and
 * view, so no state carries over from one to the next.
 */
#include "ui/widgets/views/LogView.h"

#include "core/logs/LogModel.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>

namespace {

// The returned item has no owner yet; appendRow gives it to the model, which deletes it.
QStandardItem *logRow(const QString &text)
{
    return new QStandardItem(text);
}

// The view's lines, without the empty block every rendered row leaves after it.
QStringList shownLines(const LogView &view)
{
    // Only one empty line is dropped: an empty document gives no lines, while rows "a" and "" read
    // "a\n\n" and still give two.
    QStringList lines = view.toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Reads the first fragment only, so it speaks for the whole row as long as the row has one format.
// The block must hold text, since an empty one has no fragment.
QTextCharFormat blockFormat(const LogView &view, int block)
{
    const QTextBlock b = view.document()->findBlockByNumber(block);
    return b.begin().fragment().charFormat();
}

} // namespace

class LogViewTest : public QObject {
    Q_OBJECT

private slots:
    void rowsTakeTheModelsFontAndColours();
    void colourSwitchRebuildsOnlyOnChange();
    void findNext_data();
    void findNext();
    void followsTheBottomUntilTheUserScrollsUp();
    void scrollToBottomReachesLinesJustAdded();
    void emptiesWhenTheModelGoes();
    void textStaysAsBoundedAsTheModel();
    void showsTheStartOfVeryLongLines();
    void userSelectionSurvivesNewLines();
};

void LogViewTest::rowsTakeTheModelsFontAndColours()
{
    QStandardItemModel model;
    QFont mono(QStringLiteral("Monospace"), 17);
    // The tags check that rows go in as plain text: read as HTML, they would be missing from the
    // shown line.
    auto *styled = logRow(QStringLiteral("styled <b>not bold</b>"));
    styled->setData(mono, Qt::FontRole);
    styled->setData(QColor(Qt::red), Qt::ForegroundRole);
    styled->setData(QColor(Qt::yellow), Qt::BackgroundRole);
    model.appendRow(styled);
    model.appendRow(logRow(QStringLiteral("plain\tline\x01")));

    LogView view;
    view.setModel(&model);

    QCOMPARE(shownLines(view), (QStringList{QStringLiteral("styled <b>not bold</b>"), QStringLiteral("plain\tline\x01")}));
    const QTextCharFormat first = blockFormat(view, 0);
    QCOMPARE(first.font().pointSize(), 17);
    QCOMPARE(first.foreground().color(), QColor(Qt::red));
    QCOMPARE(first.background().color(), QColor(Qt::yellow));
    // A row without these roles keeps the view's own format.
    const QTextCharFormat second = blockFormat(view, 1);
    QCOMPARE(second.font().pointSize(), view.currentCharFormat().font().pointSize());
    // A format with no brush set answers Qt::NoBrush, which tells "no colour given" from a colour
    // that happens to match the palette.
    QCOMPARE(second.foreground().style(), Qt::NoBrush);
    QCOMPARE(second.background().style(), Qt::NoBrush);
}

void LogViewTest::colourSwitchRebuildsOnlyOnChange()
{
    QStandardItemModel model;
    auto *row = logRow(QStringLiteral("warn"));
    row->setData(QFont(QStringLiteral("Monospace"), 15), Qt::FontRole);
    row->setData(QColor(Qt::blue), Qt::ForegroundRole);
    row->setData(QColor(Qt::green), Qt::BackgroundRole);
    model.appendRow(row);
    LogView view;
    view.setModel(&model);

    // Text added behind the model's back tells whether the document was rebuilt.
    QTextCursor marker(view.document());
    marker.movePosition(QTextCursor::End);
    marker.insertText(QStringLiteral("marker"));

    // Colours are on from the start, so this asks for the state the view already has and the
    // marker must survive.
    view.setColorLines(true);
    QVERIFY(view.toPlainText().endsWith(QStringLiteral("marker")));

    // A real change renders the rows again from the model, which never held the marker. The row's
    // font stays; both of its colours go.
    view.setColorLines(false);
    QCOMPARE(shownLines(view), QStringList{QStringLiteral("warn")});
    const QTextCharFormat format = blockFormat(view, 0);
    QCOMPARE(format.font().pointSize(), 15);
    QCOMPARE(format.foreground().style(), Qt::NoBrush);
    QCOMPARE(format.background().style(), Qt::NoBrush);
}

void LogViewTest::findNext_data()
{
    // Document: "alpha beta\nbeta gamma\nalpha\n"; positions: first "beta" 6, second 11.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("selectionStart"); // -1: cursor and selection unchanged

    QTest::newRow("forward from start") << 0 << "beta" << false << 6;
    // Position 10 is the end of the first "beta" (6 to 9), where the cursor stands after finding
    // it, so the next search must move on to 11.
    QTest::newRow("forward after a match") << 10 << "beta" << false << 11;
    // No "beta" starts at or after 20, so the search goes round to the top and finds the one at 6.
    QTest::newRow("forward wraps to the first") << 20 << "beta" << false << 6;
    // A search without a match must leave the cursor where it was, whether it began at an end of
    // the document or in the middle.
    QTest::newRow("forward at start finds nothing") << 0 << "delta" << false << -1;
    QTest::newRow("forward elsewhere finds nothing") << 8 << "delta" << false << -1;
    QTest::newRow("backward before a match") << 20 << "beta" << true << 11;
    // Nothing lies before position 3 to match, so the backward search goes round to the end and
    // meets the later "beta" first.
    QTest::newRow("backward wraps to the last") << 3 << "beta" << true << 11;
    // 28 is the very end of the document: lines of 11, 11 and 6 characters, line breaks included.
    QTest::newRow("backward at end finds nothing") << 28 << "delta" << true << -1;
    QTest::newRow("empty text") << 8 << "" << false << -1;
}

void LogViewTest::findNext()
{
    QFETCH(int, cursor);
    QFETCH(QString, what);
    QFETCH(bool, reverse);
    QFETCH(int, selectionStart);

    QStringListModel model({QStringLiteral("alpha beta"), QStringLiteral("beta gamma"), QStringLiteral("alpha")});
    LogView view;
    view.setModel(&model);
    // textCursor() hands out a copy; moving it does nothing to the view until it is set back.
    QTextCursor start = view.textCursor();
    start.setPosition(cursor);
    view.setTextCursor(start);

    view.findNext(what, reverse);

    const QTextCursor after = view.textCursor();
    if (selectionStart < 0) {
        QVERIFY(!after.hasSelection());
        QCOMPARE(after.position(), cursor);
        return;
    }
    QCOMPARE(after.selectedText(), what);
    QCOMPARE(after.selectionStart(), selectionStart);
}

void LogViewTest::followsTheBottomUntilTheUserScrollsUp()
{
    QStandardItemModel model;
    LogView view;
    // Low enough that 50 lines cannot fit, so the scroll bar gets a range to test with.
    view.resize(300, 120);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *bar = view.verticalScrollBar();

    const auto appendLines = [&model](int count) {
        for (int i = 0; i < count; ++i)
            model.appendRow(logRow(QStringLiteral("line %1").arg(model.rowCount())));
    };

    appendLines(50);
    QTRY_VERIFY(bar->maximum() > 10);
    // Polled, as the view may follow in a later turn of the event loop.
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Two steps above the bottom already counts as scrolled up, and new lines must then leave the
    // position alone.
    bar->setValue(bar->maximum() - 2);
    const int scrolledTo = bar->value();
    appendLines(10);
    // Lets a scroll that was queued by mistake happen before the comparison, which would otherwise
    // pass too early.
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), scrolledTo);

    // Returning to the bottom is enough to make the view follow new lines again.
    bar->setValue(bar->maximum());
    appendLines(10);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->value() > scrolledTo);
}

void LogViewTest::scrollToBottomReachesLinesJustAdded()
{
    QStandardItemModel model;
    LogView view;
    view.resize(300, 120);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // No event loop turn in between, as when a page fills its model and scrolls at once.
    for (int i = 0; i < 50; ++i)
        model.appendRow(logRow(QStringLiteral("line %1").arg(i)));
    view.scrollToBottom();

    QScrollBar *bar = view.verticalScrollBar();
    // Without a range, value and maximum would both be 0 and the next comparison would prove
    // nothing.
    QVERIFY(bar->maximum() > 10);
    QCOMPARE(bar->value(), bar->maximum());
}

void LogViewTest::emptiesWhenTheModelGoes()
{
    LogView view;
    auto *model = new QStringListModel({QStringLiteral("one"), QStringLiteral("two")});
    view.setModel(model);
    QCOMPARE(shownLines(view).size(), 2);
    // The model goes while the view still shows it, with no setModel call to tell the view.
    delete model;
    QVERIFY(view.toPlainText().isEmpty());

    QStringListModel other({QStringLiteral("three")});
    view.setModel(&other);
    QCOMPARE(shownLines(view), QStringList{QStringLiteral("three")});
    view.setModel(nullptr);
    QVERIFY(view.toPlainText().isEmpty());
}

void LogViewTest::textStaysAsBoundedAsTheModel()
{
    // A bounded log model drops its oldest row to make room for a new one.
    QStandardItemModel model;
    for (const char *text : {"first", "second", "third"})
        model.appendRow(logRow(QString::fromLatin1(text)));
    LogView view;
    view.setModel(&model);

    // Five rounds on three rows: the first three push out the original rows, the last two push out
    // "new 0" and "new 1", which leaves "new 2" to "new 4".
    for (int i = 0; i < 5; ++i) {
        model.removeRow(0);
        model.appendRow(logRow(QStringLiteral("new %1").arg(i)));
    }

    QCOMPARE(shownLines(view), (QStringList{QStringLiteral("new 2"), QStringLiteral("new 3"), QStringLiteral("new 4")}));
    // One more than the rows for the empty block at the end, so 4 here. Blocks left behind by
    // removed rows would raise the count.
    QCOMPARE(view.document()->blockCount(), model.rowCount() + 1);
}

// Laying out a line of tens of thousands of characters keeps the window busy while the game's
// pipe fills; a console view shows its start, the model keeps the line; a file view shows it all.
void LogViewTest::showsTheStartOfVeryLongLines()
{
    const QString dump = QStringLiteral("dump ") + QString(100000, QLatin1Char('x'));
    QStandardItemModel model;
    model.appendRow(logRow(dump));
    model.appendRow(logRow(QStringLiteral("after")));
    LogView view;
    view.setModel(&model);
    // With no cut set, the line is shown whole.
    QCOMPARE(shownLines(view).at(0), dump);
    // Set while the rows are already shown, so it must reach lines in the document and not just
    // those added later.
    view.setLineCut(LogView::consoleLineCut);

    const QStringList lines = shownLines(view);
    QCOMPARE(lines.size(), 2);
    // The dump is 100005 characters long, so the shown line, marker included, must stay under
    // 10000.
    QVERIFY2(lines.at(0).size() < dump.size() / 10, qPrintable(QString::number(lines.at(0).size())));
    QVERIFY(lines.at(0).startsWith(QStringLiteral("dump xxx")));
    QVERIFY(lines.at(0).endsWith(LogModel::lineCutMarker));
    QCOMPARE(lines.at(1), QStringLiteral("after"));
    QCOMPARE(model.item(0)->text(), dump);
}

void LogViewTest::userSelectionSurvivesNewLines()
{
    QStandardItemModel model;
    model.appendRow(logRow(QStringLiteral("keep me selected")));
    LogView view;
    view.setModel(&model);
    QTextCursor selection = view.textCursor();
    // The first call moves anchor and cursor to 0; the second moves only the cursor, which selects
    // the four characters of "keep".
    selection.setPosition(0);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);

    model.appendRow(logRow(QStringLiteral("arrives later")));

    QCOMPARE(view.textCursor().selectedText(), QStringLiteral("keep"));
    QCOMPARE(shownLines(view).size(), 2);
}

QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
