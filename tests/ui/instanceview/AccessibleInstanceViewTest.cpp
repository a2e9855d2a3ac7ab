/*
 * Examines an InstanceView through Qt's accessibility interfaces, as a screen reader would: it
 * asks QAccessible for the view and goes on from there to its table and cells. The factory is
 * installed once for the whole run and must be there before a view is first queried. Each test
 * builds its own shown view on a five-row model and waits until the window is exposed. Some tests
 * hand model change events to the table themselves, to see which cached cells survive.
 */
#include "ui/instanceview/AccessibleInstanceView.h"
#include "ui/instanceview/InstanceView.h"
#include "ItemModelFixture.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Rows 0 and 1 are ungrouped, rows 2 to 4 belong to "Mods". Only the first three get an accessible
// text, so rows 3 and 4 show what happens without one.
struct AccessibleInstanceViewFixture {
    AccessibleInstanceViewFixture()
    {
        fillModel(model, {{"Alpha", ""}, {"Beta", ""}, {"Gamma", "Mods"}, {"Delta", "Mods"}, {"Epsilon", "Mods"}});
        for (int row = 0; row < 3; ++row)
            model.item(row)->setData(model.item(row)->text() + " Instance", Qt::AccessibleTextRole);
        view = std::make_unique<InstanceView>();
        view->setItemDelegate(&delegate);
        view->setModel(&model);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->resize(330, 700);
        view->show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(view.get()); }
    // The interface belongs to QAccessible's cache, so callers must not delete it.
    QAccessibleInterface *accessible() const { return QAccessible::queryAccessibleInterface(view.get()); }
    QAccessibleTableInterface *table() const { return accessible()->tableInterface(); }

    QStandardItemModel model;
    FixedSizeDelegate delegate;
    // Declared last so that it is destroyed first, before the model and the delegate it points to.
    // The pointer also lets a test destroy the view early.
    std::unique_ptr<InstanceView> view;
};

QList<int> selectedRows(const InstanceView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : view.selectionModel()->selectedIndexes())
        rows.append(index.row());
    return rows;
}

} // namespace

class AccessibleInstanceViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::installFactory(instanceViewAccessibleFactory); }
    void cleanupTestCase() { QAccessible::removeFactory(instanceViewAccessibleFactory); }

    void viewIsAListOfItsInstances()
    {
        AccessibleInstanceViewFixture f;
        QVERIFY(f.exposed());
        QAccessibleInterface *view = f.accessible();
        QVERIFY(view);
        QVERIFY(dynamic_cast<AccessibleInstanceView *>(view));
        QCOMPARE(view->role(), QAccessible::List);
        QCOMPARE(view->childCount(), 5);
        QCOMPARE(f.table()->rowCount(), 5);
        QCOMPARE(f.table()->columnCount(), 1);
        // With a single column, the row in the table is also the child index, and both ways must
        // lead to the same interface object.
        QCOMPARE(f.table()->cellAt(3, 0), view->child(3));
        // Row 5 is one past the end: out-of-range requests give null rather than a cell.
        QVERIFY(!f.table()->cellAt(5, 0));
        QVERIFY(!view->child(9));
        QCOMPARE(view->rect(), QRect(f.view->mapToGlobal(QPoint(0, 0)), f.view->size()));
        // Other widgets get none of this.
        QVERIFY(!instanceViewAccessibleFactory("InstanceView", new QObject(f.view.get())));
        // Here the object fits and the class name does not; above it was the other way round. The
        // factory needs both to match.
        QVERIFY(!instanceViewAccessibleFactory("QListView", f.view.get()));
    }

    void cellsNameTheirInstance_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("accessible text") << 0 << "Alpha Instance";
        QTest::newRow("accessible text in a group") << 2 << "Gamma Instance";
        QTest::newRow("display text when there is none") << 4 << "Epsilon";
    }

    void cellsNameTheirInstance()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        AccessibleInstanceViewFixture f;
        QVERIFY(f.exposed());
        QAccessibleInterface *cell = f.accessible()->child(row);
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::ListItem);
        QCOMPARE(cell->text(QAccessible::Name), name);
        QCOMPARE(cell->parent(), f.accessible());
        QCOMPARE(f.accessible()->indexOfChild(cell), row);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), row);
        QCOMPARE(cell->tableCellInterface()->table(), f.accessible());

        const QModelIndex index = f.model.index(row, 0);
        QRect expected = f.view->visualRect(index);
        // visualRect is relative to the viewport, while accessible rectangles and childAt use
        // screen coordinates.
        expected.moveTopLeft(f.view->viewport()->mapToGlobal(expected.topLeft()));
        QCOMPARE(cell->rect(), expected);
        QCOMPARE(f.accessible()->childAt(expected.center().x(), expected.center().y()), cell);

        // Renaming through the cell renames the instance.
        cell->setText(QAccessible::Name, "Renamed");
        QCOMPARE(f.model.item(row)->text(), QString("Renamed"));
    }

    void sameCellUntilTheModelResets()
    {
        AccessibleInstanceViewFixture f;
        QVERIFY(f.exposed());
        QAccessibleInterface *first = f.accessible()->child(1);
        QCOMPARE(f.accessible()->child(1), first);
        // Keeps the id because the interface is deleted on a reset: an id can be looked up
        // afterwards, a stale pointer must not be touched.
        const QAccessible::Id id = QAccessible::uniqueId(first);

        QAccessibleTableModelChangeEvent reset(f.view.get(), QAccessibleTableModelChangeEvent::ModelReset);
        // The event is passed in by hand and the model itself stays as it is, so child 1 exists
        // again afterwards, but as a new object.
        f.table()->modelChange(&reset);
        QVERIFY(!QAccessible::accessibleInterface(id));
        QAccessibleInterface *second = f.accessible()->child(1);
        QVERIFY(second);
        QVERIFY(QAccessible::uniqueId(second) != id);
    }

    void removedRowsLeaveTheCache()
    {
        AccessibleInstanceViewFixture f;
        QVERIFY(f.exposed());
        const QAccessible::Id removed = QAccessible::uniqueId(f.accessible()->child(1));
        const QAccessible::Id moved = QAccessible::uniqueId(f.accessible()->child(3));
        f.model.removeRow(1);
        // Between the removal in the model and the event, the cell is still registered but already
        // reports itself invalid.
        QVERIFY(!QAccessible::accessibleInterface(removed)->isValid());

        QAccessibleTableModelChangeEvent change(f.view.get(), QAccessibleTableModelChangeEvent::RowsRemoved);
        change.setFirstRow(1);
        change.setLastRow(1);
        f.table()->modelChange(&change);
        QVERIFY(!QAccessible::accessibleInterface(removed));
        // Old row 3 is now row 2. Its cell must be moved in the cache and not made anew, so that
        // its id stays the same for whoever holds it.
        QCOMPARE(QAccessible::uniqueId(f.accessible()->child(2)), moved);
        QCOMPARE(f.accessible()->childCount(), 4);
    }

    void singleSelectionThroughTheTable()
    {
        AccessibleInstanceViewFixture f;
        QVERIFY(f.exposed());
        QAccessibleTableInterface *table = f.table();
        QVERIFY(table->selectRow(1));
        QCOMPARE(selectedRows(*f.view), QList<int>{1});
        // In single selection mode the new row replaces the old one instead of joining it.
        QVERIFY(table->selectRow(3));
        QCOMPARE(selectedRows(*f.view), QList<int>{3});
        QCOMPARE(table->selectedRows(), QList<int>{3});
        QCOMPARE(table->selectedCellCount(), 1);
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface *>{f.accessible()->child(3)});
        // Clearing the only selected row is refused, and the selection stays. Row 7 below is
        // beyond the five rows.
        QVERIFY(!table->unselectRow(3));
        QCOMPARE(selectedRows(*f.view), QList<int>{3});
        QVERIFY(!table->selectRow(7));

        // The toggle action of a cell selects it; the one selected cell stays selected.
        QAccessibleInterface *cell = f.accessible()->child(0);
        QCOMPARE(cell->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(selectedRows(*f.view), QList<int>{0});
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(selectedRows(*f.view), QList<int>{0});
    }

    void cellState_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("invisible");
        QTest::newRow("current and selected") << 2 << true << true << false;
        QTest::newRow("on screen") << 3 << false << false << false;
        QTest::newRow("scrolled away") << 0 << false << false << true;
    }

    void cellState()
    {
        QFETCH(int, row);
        QFETCH(bool, selected);
        QFETCH(bool, focused);
        QFETCH(bool, invisible);
        AccessibleInstanceViewFixture f;
        // Too low for all the rows, which forces the view to scroll.
        f.view->resize(330, 100);
        QVERIFY(f.exposed());
        // Also selects the row in single selection mode, which is why row 2 is expected to be both
        // focused and selected.
        f.view->setCurrentIndex(f.model.index(2, 0));
        // Scrolled to the end, the ungrouped row is out of sight and the group "Mods" in it.
        QScrollBar *bar = f.view->verticalScrollBar();
        // The scroll range is known only after the layout has run, so this polls before using the
        // maximum.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Makes sure of the setup: the bottom of row 0 lies above the viewport, so its cell really
        // has to be invisible.
        QVERIFY(f.view->visualRect(f.model.index(0, 0)).bottom() < 0);

        const QAccessible::State state = f.accessible()->child(row)->state();
        QCOMPARE(bool(state.selected), selected);
        QCOMPARE(bool(state.focused), focused);
        QCOMPARE(bool(state.invisible), invisible);
        QVERIFY(state.selectable);
        QVERIFY(state.focusable);
        QVERIFY(!state.multiSelectable);
    }

    void cellsOfAGoneViewAreGone()
    {
        AccessibleInstanceViewFixture f;
        QVERIFY(f.exposed());
        // Only the id is kept, since destroying the view must also remove its cells from the cache
        // and leave a pointer dangling.
        const QAccessible::Id id = QAccessible::uniqueId(f.accessible()->child(2));
        f.view.reset();
        QVERIFY(!QAccessible::accessibleInterface(id));
    }
};

QTEST_MAIN(AccessibleInstanceViewTest)
#include "AccessibleInstanceViewTest.moc"
