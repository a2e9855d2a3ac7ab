/*
 * Drives a real, shown InstanceView with synthetic mouse, key and drop events and checks its
 * layout, hit testing, signals and painting. Most tests build a Fixture, which joins an item
 * model, a delegate with fixed cell sizes and the view, wait until the window is exposed, and then
 * compare group and cell geometry with hand-computed pixels. Changes to the model may reach the
 * layout later, so tests poll with QTRY macros after them or force a relayout. One test swaps in
 * the sort proxy and the real cell delegate, and others read pixels from a grabbed image of the
 * viewport.
 */
#include "ui/instanceview/InstanceProxyModel.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/ListViewDelegate.h"
#include "tests/common/ImageChecks.h"
#include "ui/themes/BrightTheme.h"
#include "ui/themes/ColorUtils.h"
#include "ui/themes/DarkTheme.h"
#include "ui/themes/VeltraneTheme.h"
#include "ui/themes/cats/CatPainter.h"
#include "ItemModelFixture.h"

#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Rows = QList<std::pair<QString, QString>>;
// Lets the flags serve as a test data column; it has to stand outside the anonymous namespace
// because it specialises a Qt template.
Q_DECLARE_METATYPE(GroupHits)

namespace {

// Model order mixes the groups on purpose: a group holds its members in model order wherever
// they are. In display order: "" (U0 U1), "Alpha" (A0..A6 in rows of 3, 3, 1), "beta" (B0).
const Rows mixedRows = {
    {"A0", "Alpha"}, {"U0", ""}, {"A1", "Alpha"}, {"A2", "Alpha"}, {"B0", "beta"},
    {"A3", "Alpha"}, {"U1", ""}, {"A4", "Alpha"}, {"A5", "Alpha"}, {"A6", "Alpha"},
};

// The test gives the drag source that only a real drag knows.
class TestView : public InstanceView {
public:
    using InstanceView::handleDrop;
};

// Owns all that a test needs to show a grid. The view is declared last and so destroyed first,
// while the model and the delegate it points to still exist.
struct Fixture {
    explicit Fixture(const Rows &rows, int width = 330, const InstanceView::CollapseSource &collapse = {})
    {
        fillModel(model, rows);
        // Set before the model, so the first layout can already ask it which groups start
        // collapsed.
        view.setCollapseSource(collapse);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(width, 700);
        view.show();
    }
    // Returns the result instead of checking it, because a QVERIFY in a helper would leave the
    // helper and let the test go on.
    bool exposed() { return QTest::qWaitForWindowExposed(&view); }
    // Looks the row up by its current text, so after a rename the new text has to be passed.
    QModelIndex index(const QString &name) const { return model.index(rowNamed(model, name), 0); }
    // Top of a group's title band in viewport coordinates.
    int groupTop(const QString &group) const { return view.groupNamed(group)->verticalPosition - view.verticalScrollBar()->value(); }
    // The middle of the title band, which hitTestOfGroups expects to be part of the toggle. The
    // group must exist, since groupTop dereferences it.
    QPoint headerPoint(const QString &group) const { return {view.width() / 2, groupTop(group) + VisualGroup::titleHeight() / 2}; }

    QStandardItemModel model;
    FixedSizeDelegate delegate;
    TestView view;
};

// The application hands a drop only to the widget that accepted the drag's entry.
void dropFromOutside(QWidget *target, QDropEvent *drop)
{
    // Built from the drop's own position, actions and data, so the view decides on entry about the
    // same drag that is then dropped. Both events are sent synchronously, so the caller can check
    // the outcome at once.
    QDragEnterEvent enter(drop->position().toPoint(), drop->possibleActions(), drop->mimeData(), drop->buttons(),
                          drop->modifiers());
    QCoreApplication::sendEvent(target, &enter);
    QCoreApplication::sendEvent(target, drop);
}

} // namespace

// Each test creates its own view and model on the stack. What outlives a test is the default
// locale and the static image source of CatPainter, which the last test clears again.
class InstanceViewTest : public QObject {
    Q_OBJECT

private slots:
    // A locale that orders text as people read it, so that differently encoded names compare alike.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // "Alpha" has seven items: six columns need 6 + 1, two rows; three need 3 + 3 + 1, three rows;
    // one needs seven. Too narrow for a column, the view reports 0 columns and puts the seven in a
    // single row.
    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("alphaRows");
        QTest::newRow("640 pixels") << 640 << 6 << 2;
        QTest::newRow("three columns") << 330 << 3 << 3;
        QTest::newRow("exactly one column pitch") << 115 << 1 << 7;
        QTest::newRow("narrower than one column") << 100 << 0 << 1;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, alphaRows);
        Fixture f(mixedRows, width);
        QVERIFY(f.exposed());
        QCOMPARE(f.view.columnsPerRow(), columns);
        const VisualGroup *alpha = f.view.groupNamed("Alpha");
        QVERIFY(alpha);
        QCOMPARE(alpha->rows.size(), alphaRows);
        // Counted over the rows to show that no item is lost or doubled, in particular with zero
        // columns.
        qsizetype items = 0;
        for (const GroupRow &row : alpha->rows)
            items += row.items.size();
        QCOMPARE(items, 7);
    }

    // The first model row belongs to "Alpha", yet the unnamed group leads, so the order does not
    // come from the model. The last check shows that groupNamed distinguishes upper and lower
    // case.
    void groupsFollowLocaleOrder()
    {
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        QStringList names;
        for (const VisualGroup *group : f.view.groups())
            names.append(group->text);
        QCOMPARE(names, QStringList({"", "Alpha", "beta"}));
        QVERIFY(f.view.groupNamed("alpha") == nullptr);
    }

    // One name holds é as a single character, the other as e plus a combining accent. The proxy
    // model sorts such names as one run, but the view must still keep a group for each, or the
    // items of one would be merged into or laid over the other.
    void namesTheLocaleOrdersAlikeStayTwoGroups()
    {
        const QString composed = QString::fromUtf8("Caf\u00e9");
        const QString decomposed = QString::fromUtf8("Cafe\u0301");
        // The premise: without this equality the test would pass for two plainly different names
        // and show nothing.
        QCOMPARE(QString::localeAwareCompare(composed, decomposed), 0);
        Fixture f({{"N1", composed}, {"N2", decomposed}, {"N3", "Alpha"}});
        QVERIFY(f.exposed());
        QCOMPARE(f.view.groups().size(), size_t(3));
        QVERIFY(f.view.groupNamed(composed));
        QVERIFY(f.view.groupNamed(decomposed));
        const QRect first = f.view.visualRect(f.index("N1"));
        const QRect second = f.view.visualRect(f.index("N2"));
        QVERIFY(!first.isNull());
        QVERIFY(!second.isNull());
        // Two groups at the same height would pass the checks above; disjoint cells show that each
        // has a place of its own.
        QVERIFY(!first.intersects(second));
    }

    // A row is as high as its tallest cell and the next starts 5 pixels below it. With cells of 80
    // the tops are 0, 85, 170; with A1 at 110 the second row starts at 115 and the third at 115 +
    // 85 = 200.
    void sevenItemsInThreeColumns_data()
    {
        QTest::addColumn<int>("tallHeight"); // height of A1, in the first row
        QTest::addColumn<QList<int>>("rowTops");
        QTest::newRow("equal cells") << 80 << QList<int>{0, 85, 170};
        QTest::newRow("a taller cell in the first row") << 110 << QList<int>{0, 115, 200};
    }

    void sevenItemsInThreeColumns()
    {
        QFETCH(int, tallHeight);
        QFETCH(QList<int>, rowTops);
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        f.model.item(rowNamed(f.model, "A1"))->setData(tallHeight, FixedSizeDelegate::HeightRole);
        // Polls because the new height may reach the layout later. value(0) gives a default row if
        // there is none yet, where plain indexing would be out of range.
        QTRY_COMPARE(f.view.groupNamed("Alpha")->rows.value(0).rowHeight, tallHeight);

        // Fetched after the wait, as a relayout may replace the group objects and leave an older
        // pointer dangling.
        const VisualGroup *alpha = f.view.groupNamed("Alpha");
        QList<QStringList> names;
        QList<int> tops;
        for (const GroupRow &row : alpha->rows) {
            QStringList rowNames;
            for (const QModelIndex &index : row.items)
                rowNames.append(index.data().toString());
            names.append(rowNames);
            tops.append(row.rowTop);
        }
        QCOMPARE(names, (QList<QStringList>{{"A0", "A1", "A2"}, {"A3", "A4", "A5"}, {"A6"}}));
        QCOMPARE(tops, rowTops);
        // The body ends with the last cell, with no gap after it: 170 + 80 = 250, or 200 + 80 =
        // 280 with the taller first row.
        QCOMPARE(alpha->bodyHeight(), rowTops.last() + 80);
        // The pair is column first, then row: A6 is alone in the third row, so it is (0, 2).
        QCOMPARE(alpha->cellOf(f.index("A4")), qMakePair(1, 1));
        QCOMPARE(alpha->cellOf(f.index("A6")), qMakePair(0, 2));
    }

    // Cells are 100 by 80 with gaps of 5, so an offset is column * 105 and row * 85: A4, in column
    // 1 of row 1, sits at (105, 85).
    void visualRectAndIndexAt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QPoint>("cellOffset"); // from the group's first item
        QTest::newRow("first ungrouped") << "U0" << "" << QPoint(0, 0);
        QTest::newRow("second ungrouped") << "U1" << "" << QPoint(105, 0);
        QTest::newRow("first of a group") << "A0" << "Alpha" << QPoint(0, 0);
        QTest::newRow("middle of the second row") << "A4" << "Alpha" << QPoint(105, 85);
        QTest::newRow("alone in the last row") << "A6" << "Alpha" << QPoint(0, 170);
        QTest::newRow("last group") << "B0" << "beta" << QPoint(0, 0);
    }

    void visualRectAndIndexAt()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QPoint, cellOffset);
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        // The first cell starts 5 pixels in from the left and 5 below the title band.
        const QPoint firstCell(5, f.groupTop(group) + VisualGroup::titleHeight() + 5);
        const QRect expected(firstCell + cellOffset, QSize(100, 80));
        QCOMPARE(f.view.visualRect(f.index(name)), expected);
        QCOMPARE(f.view.indexAt(expected.center()), f.index(name));
        QCOMPARE(f.view.indexAt(expected.topLeft()), f.index(name));
        QCOMPARE(f.view.indexAt(expected.bottomRight()), f.index(name));
        // QRect::topRight is the last pixel inside the cell, so two further right lies in the 5
        // pixel gap, where no item may be found.
        QVERIFY(!f.view.indexAt(expected.topRight() + QPoint(2, 0)).isValid());
        QVERIFY(!f.view.indexAt(f.headerPoint(group)).isValid());

        // Scrolled, the same cell moves up in the viewport.
        f.view.resize(330, 200);
        // The scroll range must be updated first; with a maximum of 0 the value 30 set below would
        // be clamped to 0.
        QTRY_VERIFY(f.view.verticalScrollBar()->maximum() > 0);
        f.view.verticalScrollBar()->setValue(30);
        QCOMPARE(f.view.visualRect(f.index(name)), expected.translated(0, -30));
    }

    // The toggle is smaller than the title band: it starts at x = 7 and leaves out the band's top
    // and bottom edges, where a hit is Header alone. Between groups there is a gap that belongs to
    // neither.
    void hitTestOfGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QPoint>("offset"); // from the group's top at x = 0
        QTest::addColumn<GroupHits>("hit");
        const int title = VisualGroup::titleHeight();
        QTest::newRow("middle of the title") << "Alpha" << QPoint(100, title / 2) << GroupHits(GroupHit::Header | GroupHit::Toggle);
        QTest::newRow("top edge of the title") << "Alpha" << QPoint(100, 1) << GroupHits(GroupHit::Header);
        QTest::newRow("bottom edge of the title") << "Alpha" << QPoint(100, title - 2) << GroupHits(GroupHit::Header);
        QTest::newRow("left of the toggle") << "Alpha" << QPoint(6, title / 2) << GroupHits(GroupHit::Header);
        QTest::newRow("toggle's left edge") << "Alpha" << QPoint(7, title / 2) << GroupHits(GroupHit::Header | GroupHit::Toggle);
        QTest::newRow("among the cells") << "Alpha" << QPoint(200, title + 100) << GroupHits(GroupHit::Body);
        QTest::newRow("gap before the group") << "" << QPoint(100, -1) << GroupHits(GroupHit::None);
        QTest::newRow("gap after the ungrouped") << "Alpha" << QPoint(100, -3) << GroupHits(GroupHit::None);
    }

    void hitTestOfGroups()
    {
        QFETCH(QString, group);
        QFETCH(QPoint, offset);
        QFETCH(GroupHits, hit);
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        // Starts as a value that the gap rows do not expect, so groupAt has to write None itself
        // rather than leave the argument alone.
        GroupHits found = GroupHit::Body;
        const VisualGroup *expected = f.view.groupNamed(group);
        const VisualGroup *result = f.view.groupAt(QPoint(0, expected->verticalPosition) + offset, found);
        QCOMPARE(found, hit);
        QCOMPARE(result, hit == GroupHits(GroupHit::None) ? nullptr : expected);
    }

    // "emitted" lists the collapsed state that each signal carries, in order. A click folds the
    // group (true); a double click folds it and opens it again (true, false). A release anywhere
    // but over the pressed group emits nothing.
    void headerClicks_data()
    {
        QTest::addColumn<QString>("releaseOver"); // "same", "other" group, or "gap"
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("relayoutWhileHeld");
        QTest::addColumn<QList<bool>>("emitted");
        QTest::newRow("click") << "same" << false << false << QList<bool>{true};
        QTest::newRow("released over another group") << "other" << false << false << QList<bool>{};
        QTest::newRow("released over nothing") << "gap" << false << false << QList<bool>{};
        QTest::newRow("double click") << "same" << true << false << QList<bool>{true, false};
        QTest::newRow("instances change while held") << "same" << false << true << QList<bool>{true};
    }

    void headerClicks()
    {
        QFETCH(QString, releaseOver);
        QFETCH(bool, doubleClick);
        QFETCH(bool, relayoutWhileHeld);
        QFETCH(QList<bool>, emitted);
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        QSignalSpy spy(&f.view, &InstanceView::groupStateChanged);
        QWidget *viewport = f.view.viewport();
        const QPoint header = f.headerPoint("Alpha");
        QPoint release = header;
        if (releaseOver == "other")
            release = f.headerPoint("beta");
        else if (releaseOver == "gap")
            release = QPoint(header.x(), f.groupTop("Alpha") - 3);

        QTest::mousePress(viewport, Qt::LeftButton, {}, header);
        if (relayoutWhileHeld) {
            // The rename and the forced relayout fall between press and release, so what the view
            // remembers of the pressed group has to outlast a rebuilt layout.
            f.model.item(rowNamed(f.model, "B0"))->setText("B0 renamed");
            f.view.updateGeometries();
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, release);
        if (doubleClick) {
            // The press and release above were the first click; this is the second one, arriving
            // as a double click with a release of its own.
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, header);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, header);
        }

        QList<bool> states;
        for (const QList<QVariant> &signal : spy) {
            QCOMPARE(signal.at(0).toString(), QString("Alpha"));
            states.append(signal.at(1).toBool());
        }
        QCOMPARE(states, emitted);
        // The group starts expanded, so without a signal it stays so; otherwise the last signal
        // must agree with the view's state.
        const bool collapsed = !emitted.isEmpty() && emitted.last();
        QCOMPARE(f.view.groupNamed("Alpha")->collapsed, collapsed);
        QCOMPARE(f.view.visualRect(f.index("A0")).isNull(), collapsed);
        // Expanded, the 250 pixel body of "Alpha" pushes B0 well beyond 100 pixels from the top of
        // "Alpha"; collapsed, little more than two title bands lies between them.
        QCOMPARE(f.view.visualRect(f.index("B0")).top() < f.groupTop("Alpha") + 100, collapsed);
    }

    // The source says "collapsed" for "Alpha" throughout, so the group can stay open after the
    // click only if the view does not ask again for a name it already knows.
    void collapseSourceAsksForNewNamesOnly()
    {
        Fixture f(mixedRows, 330, [](const QString &group) { return group == "Alpha" || group == "Gamma"; });
        QVERIFY(f.exposed());
        QVERIFY(f.view.groupNamed("Alpha")->collapsed);
        QVERIFY(!f.view.groupNamed("beta")->collapsed);

        // Expanded by the user, the group stays expanded across relayouts.
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.headerPoint("Alpha"));
        QVERIFY(!f.view.groupNamed("Alpha")->collapsed);
        f.model.item(rowNamed(f.model, "U0"))->setText("U0 renamed");
        QTRY_COMPARE(f.view.visualRect(f.index("U0 renamed")).isNull(), false);
        QVERIFY(!f.view.groupNamed("Alpha")->collapsed);

        // A new name is a new group: the source decides again.
        f.model.item(rowNamed(f.model, "B0"))->setData(QString("Gamma"), InstanceView::GroupNameRole);
        // The group is null until the relayout has happened, hence the polling.
        QTRY_VERIFY(f.view.groupNamed("Gamma"));
        QVERIFY(f.view.groupNamed("Gamma")->collapsed);
        // B0 was the sole member of "beta", so moving it away removes that group.
        QVERIFY(!f.view.groupNamed("beta"));
    }

    // The grid reads U0 U1 / A0 A1 A2 / A3 A4 A5 / A6 / B0. Left and right follow reading order
    // across rows and groups and stop at the very start; up and down keep the column; Home and End
    // stay within the row.
    void keyboardMovesAcrossGroups_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("collapsed"); // the group that starts collapsed, if any
        QTest::newRow("down into the next group keeps the column") << "U1" << QList<int>{Qt::Key_Down} << "A1" << "";
        QTest::newRow("down to a short row") << "A5" << QList<int>{Qt::Key_Down} << "A6" << "";
        // A6 stands in column 0, so going up from there would reach A3 if the view took the column
        // from the current cell. Returning to A5 shows that it remembers column 2.
        QTest::newRow("and up again to the remembered column") << "A5" << QList<int>{Qt::Key_Down, Qt::Key_Up} << "A5" << "";
        QTest::newRow("down on the last row of the last group") << "B0" << QList<int>{Qt::Key_Down} << "B0" << "";
        QTest::newRow("up into the previous group's last row") << "A0" << QList<int>{Qt::Key_Up} << "U0" << "";
        QTest::newRow("up in the first group") << "U1" << QList<int>{Qt::Key_Up} << "U1" << "";
        QTest::newRow("right at a row's end") << "A2" << QList<int>{Qt::Key_Right} << "A3" << "";
        QTest::newRow("right at a group's end") << "A6" << QList<int>{Qt::Key_Right} << "B0" << "";
        QTest::newRow("left at a group's start") << "A0" << QList<int>{Qt::Key_Left} << "U1" << "";
        QTest::newRow("left at the very start") << "U0" << QList<int>{Qt::Key_Left} << "U0" << "";
        QTest::newRow("left at a row's start") << "A3" << QList<int>{Qt::Key_Left} << "A2" << "";
        QTest::newRow("home") << "A5" << QList<int>{Qt::Key_Home} << "A3" << "";
        QTest::newRow("end") << "A3" << QList<int>{Qt::Key_End} << "A5" << "";
        QTest::newRow("down skips a collapsed group") << "U1" << QList<int>{Qt::Key_Down} << "B0" << "Alpha";
        QTest::newRow("left skips a collapsed group") << "B0" << QList<int>{Qt::Key_Left} << "U1" << "Alpha";
    }

    void keyboardMovesAcrossGroups()
    {
        QFETCH(QString, start);
        QFETCH(QList<int>, keys);
        QFETCH(QString, end);
        QFETCH(QString, collapsed);
        // An empty name means that no group starts collapsed. It is also the name of the ungrouped
        // items, so without the isEmpty check those would be collapsed instead.
        Fixture f(mixedRows, 330, [collapsed](const QString &group) { return !collapsed.isEmpty() && group == collapsed; });
        QVERIFY(f.exposed());
        f.view.setCurrentIndex(f.index(start));
        for (const int key : keys)
            QTest::keyClick(&f.view, Qt::Key(key));
        QCOMPARE(f.view.currentIndex().data().toString(), end);
    }

    // EnsureVisible scrolls no further than needed: a cell below the viewport ends at the bottom,
    // one above it at the top, and a visible one does not move. The Position hints fix the edge
    // themselves.
    void scrollToShowsTheCell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hint");
        QTest::addColumn<bool>("fromTheEnd"); // scrolled to the end first
        QTest::addColumn<QString>("edge");    // where the cell ends up: "top", "bottom" or "unmoved"
        QTest::newRow("below, made visible") << "A3" << int(QAbstractItemView::EnsureVisible) << false << "bottom";
        QTest::newRow("above, made visible") << "U0" << int(QAbstractItemView::EnsureVisible) << true << "top";
        QTest::newRow("already visible") << "U1" << int(QAbstractItemView::EnsureVisible) << false << "unmoved";
        QTest::newRow("at the top") << "A3" << int(QAbstractItemView::PositionAtTop) << false << "top";
        QTest::newRow("at the bottom") << "A3" << int(QAbstractItemView::PositionAtBottom) << false << "bottom";
    }

    void scrollToShowsTheCell()
    {
        QFETCH(QString, name);
        QFETCH(int, hint);
        QFETCH(bool, fromTheEnd);
        QFETCH(QString, edge);
        Fixture f(mixedRows);
        f.view.resize(330, 200);
        QVERIFY(f.exposed());
        QScrollBar *bar = f.view.verticalScrollBar();
        // The window is just 200 pixels high so that the groups overflow; scrolling has no effect
        // until the bar has its range.
        QTRY_VERIFY(bar->maximum() > 0);
        if (fromTheEnd)
            bar->setValue(bar->maximum());
        const QRect before = f.view.visualRect(f.index(name));

        f.view.scrollTo(f.index(name), QAbstractItemView::ScrollHint(hint));
        const QRect after = f.view.visualRect(f.index(name));
        if (edge == "top")
            QCOMPARE(after.top(), 5);
        else if (edge == "bottom")
            QCOMPARE(after.bottom(), f.view.viewport()->height() - 1 - 5);
        else
            QCOMPARE(after, before);
    }

    // The dragged id is A2, a member of "Alpha". It is reassigned only for a move that began in
    // this view; the same id from outside, a copy, or a drop between groups leaves "assigned"
    // empty.
    void drops_data()
    {
        QTest::addColumn<QString>("target"); // "header:<group>", "cell:<name>" or "gap"
        QTest::addColumn<bool>("fromView");
        QTest::addColumn<bool>("withUrls");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QStringList>("assigned"); // id and group, empty: none
        QTest::addColumn<int>("urlSignals");
        const int move = Qt::MoveAction;
        QTest::newRow("onto a group's header") << "header:beta" << true << false << move << QStringList{"A2", "beta"} << 0;
        QTest::newRow("onto the ungrouped cells") << "cell:U1" << true << false << move << QStringList{"A2", ""} << 0;
        QTest::newRow("onto the ungrouped header") << "header:" << true << false << move << QStringList{"A2", ""} << 0;
        QTest::newRow("between groups") << "gap" << true << false << move << QStringList{} << 0;
        QTest::newRow("copy only") << "header:beta" << true << false << int(Qt::CopyAction) << QStringList{} << 0;
        QTest::newRow("files from outside") << "cell:A1" << false << true << int(Qt::CopyAction) << QStringList{} << 1;
        QTest::newRow("an id from outside") << "header:beta" << false << false << move << QStringList{} << 0;
    }

    void drops()
    {
        QFETCH(QString, target);
        QFETCH(bool, fromView);
        QFETCH(bool, withUrls);
        QFETCH(int, actions);
        QFETCH(QStringList, assigned);
        QFETCH(int, urlSignals);
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        QStringList assignment;
        f.view.setGroupAssigner([&assignment](const QString &id, const QString &group) { assignment = {id, group}; });
        QSignalSpy urls(&f.view, &InstanceView::droppedURLs);

        // Stays in the gap above "Alpha" unless the target names a header or a cell. The prefixes
        // cut off below are 7 and 5 characters long, so a bare "header:" leaves the empty name of
        // the ungrouped group.
        QPoint position(100, f.groupTop("Alpha") - 3);
        if (target.startsWith("header:"))
            position = f.headerPoint(target.mid(7));
        else if (target.startsWith("cell:"))
            position = f.view.visualRect(f.index(target.mid(5))).center();

        QMimeData data;
        // Set for every row, so in the files row the data holds an id as well as URLs, and the
        // URLs alone must take effect.
        data.setData("application/x-instanceid", "A2");
        const QList<QUrl> files{QUrl::fromLocalFile("/tmp/pack.zip"), QUrl("https://example.org/pack.mrpack")};
        if (withUrls)
            data.setUrls(files);
        QDropEvent event(position, Qt::DropActions(actions), &data, Qt::LeftButton, {});
        // A hand-made event has no source widget, so the test passes the answer to "did this drag
        // start here" itself.
        if (fromView)
            f.view.handleDrop(&event, true);
        else
            dropFromOutside(f.view.viewport(), &event);

        QCOMPARE(assignment, assigned);
        QCOMPARE(urls.size(), urlSignals);
        // Without a signal the spy is empty and first() would be invalid. The list must arrive
        // unchanged, local file and web address alike.
        if (urlSignals)
            QCOMPARE(urls.first().first().value<QList<QUrl>>(), files);
    }

    void welcomeBubbleOnlyWithoutInstances_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("bubble");
        QTest::newRow("no instances") << Rows{} << true;
        QTest::newRow("all groups collapsed") << Rows{{"A0", "Alpha"}, {"B0", "beta"}} << false;
    }

    void welcomeBubbleOnlyWithoutInstances()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, bubble);
        Fixture f(rows, 400, [](const QString &) { return true; });
        QVERIFY(f.exposed());
        const QImage image = f.view.viewport()->grab().toImage();
        const QPalette colours = f.view.viewport()->palette();
        // Must be the same mix that the view paints its box with, since the search below compares
        // pixels for exact equality.
        const QRgb boxColour =
            ColorUtils::mixed(colours.color(QPalette::Base), colours.color(QPalette::Text), 0.12).rgb();
        // One scan across the middle is enough, as the box is centred. Two collapsed groups leave
        // title bands near the top and plain page here.
        const int middle = image.height() / 2;
        bool found = false;
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixel(x, middle) == boxColour;
        QCOMPARE(found, bubble);
        // The page itself must differ from the box colour, or the scan would find a box
        // everywhere.
        QVERIFY(image.pixel(2, 2) != boxColour);
    }

    // The welcome of an empty grid reads in every theme, and on a dark one is no light box glaring
    // from the dark page.
    void welcomeIsLegibleInEveryTheme_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("dark") << DarkTheme().palette();
        QTest::newRow("bright") << BrightTheme().palette();
        QTest::newRow("product") << VeltraneTheme().palette();
    }

    void welcomeIsLegibleInEveryTheme()
    {
        QFETCH(QPalette, palette);
        Fixture f({});
        f.view.setPalette(palette);
        QVERIFY(f.exposed());
        const QImage image = f.view.viewport()->grab().toImage();
        // A 200 by 32 patch around the centre, taken to lie on the box and its text. Its commonest
        // colour stands for the box in the second check.
        const QRect note(image.rect().center() - QPoint(100, 16), QSize(200, 32));
        const double ink = ImageChecks::inkContrast(image, note);
        QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("the text stands out %1:1 from its box").arg(ink)));
        const double glare = ImageChecks::contrast(ImageChecks::commonColour(image, note), palette.color(QPalette::Base));
        QVERIFY2(glare < 1.6, qPrintable(QStringLiteral("the box stands out %1:1 from the grid").arg(glare)));
    }

    // The grid as the main window builds it: the sort proxy over the instances, the cell delegate.
    void sortProxyAndCellDelegateTogether()
    {
        // Declared in the order source, proxy, delegate, view, so that each is destroyed before
        // what it depends on.
        QStandardItemModel source;
        fillModel(source, {{"Pack 10", "Mods"}, {"Pack 9", "Mods"}, {"Zeta", ""}, {"Pack 2", "Mods"}});
        InstanceProxyModel proxy(nullptr);
        proxy.setSourceModel(&source);
        proxy.sort(0);
        ListViewDelegate delegate;
        InstanceView view;
        view.setItemDelegate(&delegate);
        view.setModel(&proxy);
        view.resize(640, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const auto namesOf = [&view](const QString &group) {
            QStringList names;
            for (const GroupRow &row : view.groupNamed(group)->rows) {
                for (const QModelIndex &index : row.items)
                    names.append(index.data().toString());
            }
            return names;
        };
        QCOMPARE(view.groups().size(), size_t(2));
        QCOMPARE(view.groups().front()->text, QString());
        QCOMPARE(namesOf("Mods"), QStringList({"Pack 2", "Pack 9", "Pack 10"}));
        // A plain index, not a persistent one: it serves for the measurements here and must not be
        // used after the rename reorders the rows.
        const QModelIndex first = view.groupNamed("Mods")->rows.first().items.first();
        QCOMPARE(view.visualRect(first).width(), 100);
        const int shortHeight = view.visualRect(first).height();

        // A rename moves the instance and measures its cell again.
        source.item(0)->setText("Pack 1 with a name long enough to wrap over several lines of the cell");
        // Row 0 of the source was "Pack 10" and stood last; as "Pack 1 ..." it sorts before "Pack
        // 2" and has to come first.
        QTRY_COMPARE(namesOf("Mods").first(), source.item(0)->text());
        const QModelIndex renamed = view.groupNamed("Mods")->rows.first().items.first();
        // The longer text wraps, so the cell must have been measured again rather than kept at its
        // former height.
        QVERIFY(view.visualRect(renamed).height() > shortHeight);
        QCOMPARE(view.indexAt(view.visualRect(renamed).center()), renamed);
    }

    void catPainterDrawsUnderEverything()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QImage cat(20, 20, QImage::Format_ARGB32);
        cat.fill(Qt::magenta);
        const QString catPath = dir.filePath("cat.png");
        QVERIFY(cat.save(catPath));
        CatPainter::setImageSource([catPath] { return catPath; });
        Fixture f(mixedRows);
        QVERIFY(f.exposed());
        // Three pixels in from the bottom right, within the 20 by 20 picture when it is shown in
        // that corner, and clear of the cells. The pixel is read before, during and after, so both
        // switching on and switching off are checked.
        const QPoint corner(f.view.viewport()->width() - 3, f.view.viewport()->height() - 3);
        QVERIFY(f.view.viewport()->grab().toImage().pixel(corner) != QColor(Qt::magenta).rgb());
        f.view.setCatVisible(true);
        QCOMPARE(f.view.viewport()->grab().toImage().pixel(corner), QColor(Qt::magenta).rgb());
        f.view.setCatVisible(false);
        QVERIFY(f.view.viewport()->grab().toImage().pixel(corner) != QColor(Qt::magenta).rgb());
        // The source is static and outlives this test, while the file it names is deleted together
        // with the temporary folder.
        CatPainter::setImageSource({});
    }
};

// Widgets need a running QApplication, which the main function generated here creates before the
// tests start.
QTEST_MAIN(InstanceViewTest)
#include "InstanceViewTest.moc"
