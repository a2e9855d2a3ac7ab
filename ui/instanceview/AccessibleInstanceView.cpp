/*
 * Presents an item view to assistive technology as a list that also answers as a table. Cells are
 * numbered row by row; child() creates the interface of a cell on first request, registers it with
 * QAccessible and remembers its id under that number, and the lookups by position, by row and
 * column and by selection all end there. Since the cache is keyed by number, modelChange() has to
 * run after rows or columns come or go, or a number would give the wrong cell. The view is fetched
 * anew on every call, as it can be gone before this interface is.
 */
#include "ui/instanceview/AccessibleInstanceView.h"

#include "ui/instanceview/AccessibleInstanceViewItem.h"

#include <QAbstractItemView>
#include <QDebug>

#include <utility>

namespace {

// The number to read is passed as a member pointer, QModelIndex::row or QModelIndex::column, so
// that one loop serves both directions.
QList<int> numbersOf(const QModelIndexList &indexes, int (QModelIndex::*number)() const)
{
    QList<int> numbers;
    numbers.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        numbers.append((index.*number)());
    return numbers;
}

} // namespace

// Returning null leaves the object to other accessibility factories. The widget test has to come
// before the static_cast, which checks nothing itself.
QAccessibleInterface *instanceViewAccessibleFactory(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() && className == QLatin1String("InstanceView"))
        return new AccessibleInstanceView(static_cast<QWidget *>(object));
    return nullptr;
}

AccessibleInstanceView::AccessibleInstanceView(QWidget *view) : QAccessibleObject(view)
{
}

AccessibleInstanceView::~AccessibleInstanceView()
{
    // Registered interfaces are held by QAccessible under their ids and do not go with this
    // object, so they are deleted here one by one.
    for (const QAccessible::Id id : std::as_const(m_childIds))
        QAccessible::deleteAccessibleInterface(id);
}

// object() is null once the widget is destroyed, and assistive technology may still hold this
// interface then, so callers test the result.
QAbstractItemView *AccessibleInstanceView::view() const
{
    return qobject_cast<QAbstractItemView *>(object());
}

int AccessibleInstanceView::childNumber(const QModelIndex &index) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model() || !index.isValid())
        return -1;
    // With 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7. child() reverses this with the column
    // count under the view's root index, so both counts have to agree.
    return index.row() * index.model()->columnCount() + index.column();
}

void AccessibleInstanceView::deleteCachedChild(QAccessible::Id id) const
{
    // The id may have outlived its interface; then there is nothing left to delete.
    if (QAccessible::accessibleInterface(id))
        QAccessible::deleteAccessibleInterface(id);
}

bool AccessibleInstanceView::isValid() const
{
    return view() != nullptr;
}

QAccessible::Role AccessibleInstanceView::role() const
{
    return QAccessible::List;
}

QAccessible::State AccessibleInstanceView::state() const
{
    return {};
}

QString AccessibleInstanceView::text(QAccessible::Text type) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView)
        return {};
    // Any type other than Description gets the accessible name.
    return type == QAccessible::Description ? itemView->accessibleDescription() : itemView->accessibleName();
}

QRect AccessibleInstanceView::rect() const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->isVisible())
        return {};
    // Screen coordinates, covering the whole widget with its frame and not only the viewport.
    return {itemView->mapToGlobal(QPoint(0, 0)), itemView->size()};
}

QAccessibleInterface *AccessibleInstanceView::parent() const
{
    const QAbstractItemView *itemView = view();
    QWidget *parentWidget = itemView ? itemView->parentWidget() : nullptr;
    if (!parentWidget)
        return nullptr;
    // A combo box's pop-up is the box itself to assistive technology.
    if (qstrcmp(parentWidget->metaObject()->className(), "QComboBoxPrivateContainer") == 0)
        parentWidget = parentWidget->parentWidget();
    return parentWidget ? QAccessible::queryAccessibleInterface(parentWidget) : nullptr;
}

int AccessibleInstanceView::childCount() const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model())
        return 0;
    const QAbstractItemModel *model = itemView->model();
    // Headers are not counted: 4 rows of 3 columns make 12 children, numbered 0 to 11.
    return model->rowCount(itemView->rootIndex()) * model->columnCount(itemView->rootIndex());
}

QAccessibleInterface *AccessibleInstanceView::child(int number) const
{
    QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model())
        return nullptr;
    // A cached number is answered without asking the model, so it is only as right as
    // modelChange() keeps it.
    if (const auto cached = m_childIds.constFind(number); cached != m_childIds.constEnd())
        return QAccessible::accessibleInterface(*cached);

    const QAbstractItemModel *model = itemView->model();
    const int columns = model->columnCount(itemView->rootIndex());
    // Guards the division and the remainder below against zero.
    if (columns <= 0)
        return nullptr;
    // The reverse of childNumber(): with 3 columns, 7 gives row 2 and column 1.
    const int row = number / columns;
    const int column = number % columns;
    const QModelIndex index = model->index(row, column, itemView->rootIndex());
    // Numbers out of range end here, negative ones too: with 3 columns, -1 gives row 0 and column
    // -1, which no valid index has.
    if (!index.isValid()) {
        qWarning("AccessibleInstanceView::child: Invalid index at: %d %d", row, column);
        return nullptr;
    }
    auto *cell = new AccessibleInstanceViewItem(itemView, index);
    // Registering hands the cell over to QAccessible. Keeping the id instead of the pointer means
    // that a cell deleted elsewhere is looked up as null and does not dangle.
    m_childIds.insert(number, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *AccessibleInstanceView::childAt(int x, int y) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView)
        return nullptr;
    // indexAt() expects viewport coordinates, but mapFromGlobal() counts from the view's outer
    // corner. With the view at (100, 100) and its viewport 1 pixel in, the screen point (111, 121)
    // becomes (10, 20).
    const QPoint viewportOffset = itemView->viewport()->mapTo(itemView, QPoint(0, 0));
    const QModelIndex index = itemView->indexAt(itemView->mapFromGlobal(QPoint(x, y) - viewportOffset));
    return index.isValid() ? child(childNumber(index)) : nullptr;
}

int AccessibleInstanceView::indexOfChild(const QAccessibleInterface *child) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model() || !child)
        return -1;
    // The cast below is unchecked. Turning away children of other parents first, and then going by
    // the role, keeps it to cells of this view.
    const QAccessibleInterface *childParent = child->parent();
    if (!childParent || childParent->object() != itemView)
        return -1;
    switch (child->role()) {
    case QAccessible::Cell:
    case QAccessible::ListItem:
        return childNumber(static_cast<const AccessibleInstanceViewItem *>(child)->modelIndex());
    case QAccessible::Pane:
        return 0;
    default:
        qWarning() << "AccessibleInstanceView::indexOfChild has a child with unknown role..." << child->role()
                   << child->text(QAccessible::Name);
        return -1;
    }
}

void *AccessibleInstanceView::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void pointer, so the cast to the table base has to happen here,
    // where the compiler can still adjust the address. Without this answer, clients would see a
    // list with no table methods.
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
}

QAccessibleInterface *AccessibleInstanceView::cellAt(int row, int column) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model())
        return nullptr;
    const QModelIndex index = itemView->model()->index(row, column, itemView->rootIndex());
    if (!index.isValid()) {
        qWarning() << "AccessibleInstanceView::cellAt: invalid index:" << index << "for" << itemView;
        return nullptr;
    }
    // Going through child() makes a cell reached by row and column the same interface as the one
    // reached by number.
    return child(childNumber(index));
}

int AccessibleInstanceView::selectedCellCount() const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->selectionModel())
        return 0;
    return int(itemView->selectionModel()->selectedIndexes().size());
}

QList<QAccessibleInterface *> AccessibleInstanceView::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->selectionModel())
        return cells;
    const QModelIndexList selected = itemView->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected)
        cells.append(child(childNumber(index)));
    return cells;
}

QString AccessibleInstanceView::columnDescription(int column) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model())
        return {};
    return itemView->model()->headerData(column, Qt::Horizontal).toString();
}

QString AccessibleInstanceView::rowDescription(int row) const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model())
        return {};
    return itemView->model()->headerData(row, Qt::Vertical).toString();
}

int AccessibleInstanceView::selectedColumnCount() const
{
    return int(selectedColumns().size());
}

int AccessibleInstanceView::selectedRowCount() const
{
    return int(selectedRows().size());
}

int AccessibleInstanceView::columnCount() const
{
    const QAbstractItemView *itemView = view();
    // The table claims a single column whatever the model has. The cell numbers and childCount()
    // use the model's own count, so the two are not interchangeable.
    return itemView && itemView->model() ? 1 : 0;
}

int AccessibleInstanceView::rowCount() const
{
    const QAbstractItemView *itemView = view();
    return itemView && itemView->model() ? itemView->model()->rowCount(itemView->rootIndex()) : 0;
}

QList<int> AccessibleInstanceView::selectedColumns() const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->selectionModel())
        return {};
    // The selection model returns one index for each column that is selected in full, so a column
    // with only some cells selected does not appear.
    return numbersOf(itemView->selectionModel()->selectedColumns(), &QModelIndex::column);
}

QList<int> AccessibleInstanceView::selectedRows() const
{
    const QAbstractItemView *itemView = view();
    if (!itemView || !itemView->selectionModel())
        return {};
    // Likewise only rows selected in full; selectedRowCount() and the rules in unselectLine()
    // count by this.
    return numbersOf(itemView->selectionModel()->selectedRows(), &QModelIndex::row);
}

bool AccessibleInstanceView::isColumnSelected(int column) const
{
    const QAbstractItemView *itemView = view();
    return itemView && itemView->selectionModel() && itemView->selectionModel()->isColumnSelected(column, {});
}

bool AccessibleInstanceView::isRowSelected(int row) const
{
    const QAbstractItemView *itemView = view();
    return itemView && itemView->selectionModel() && itemView->selectionModel()->isRowSelected(row, {});
}

bool AccessibleInstanceView::selectRow(int row)
{
    return selectLine(row, Qt::Vertical);
}

bool AccessibleInstanceView::selectColumn(int column)
{
    return selectLine(column, Qt::Horizontal);
}

bool AccessibleInstanceView::unselectRow(int row)
{
    return unselectLine(row, Qt::Vertical);
}

bool AccessibleInstanceView::unselectColumn(int column)
{
    return unselectLine(column, Qt::Horizontal);
}

// Rows run vertically, columns horizontally; both follow one rule with the two exchanged.
bool AccessibleInstanceView::selectLine(int number, Qt::Orientation orientation)
{
    QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model() || !itemView->selectionModel())
        return false;
    const bool rows = orientation == Qt::Vertical;
    QItemSelectionModel *selection = itemView->selectionModel();
    const QModelIndex root = itemView->rootIndex();
    // The first cell stands for the whole line; the Rows or Columns flag at the end widens the
    // selection to the rest of it.
    const QModelIndex index = rows ? itemView->model()->index(number, 0, root) : itemView->model()->index(0, number, root);
    // The behaviour that selects whole lines in the other direction: a view that selects entire
    // columns cannot take a single row, and the reverse.
    const auto across = rows ? QAbstractItemView::SelectColumns : QAbstractItemView::SelectRows;
    const auto along = rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectColumns;
    if (!index.isValid() || itemView->selectionBehavior() == across)
        return false;
    const auto lineSelected = [&](int line) {
        return rows ? selection->isRowSelected(line, root) : selection->isColumnSelected(line, root);
    };

    switch (itemView->selectionMode()) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        // Unless the view selects whole lines this way, single selection means one cell, so a line
        // of several cells is refused. A column over 5 rows fails here, while a row passes because
        // columnCount() is 1.
        if (itemView->selectionBehavior() != along && (rows ? columnCount() : rowCount()) > 1)
            return false;
        if (rows) {
            itemView->clearSelection();
            break;
        }
        // A column in single selection keeps its neighbours, as in contiguous selection.
        [[fallthrough]];
    case QAbstractItemView::ContiguousSelection:
        // The old selection stays only when the new line touches it. With rows 3 and 4 selected,
        // row 5 extends them, while row 8 clears them first. The test for 0 avoids asking about
        // line -1.
        if ((number == 0 || !lineSelected(number - 1)) && !lineSelected(number + 1))
            itemView->clearSelection();
        break;
    // The other modes allow separate lines, so the new one joins whatever is selected.
    default:
        break;
    }
    // Plain Select adds to the selection; where the mode demands that the old one goes, it was
    // cleared above.
    selection->select(index, QItemSelectionModel::Select
                                 | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    return true;
}

bool AccessibleInstanceView::unselectLine(int number, Qt::Orientation orientation)
{
    QAbstractItemView *itemView = view();
    if (!itemView || !itemView->model() || !itemView->selectionModel())
        return false;
    const bool rows = orientation == Qt::Vertical;
    QItemSelectionModel *selection = itemView->selectionModel();
    const QAbstractItemModel *model = itemView->model();
    const QModelIndex root = itemView->rootIndex();
    const QModelIndex index = rows ? model->index(number, 0, root) : model->index(0, number, root);
    if (!index.isValid())
        return false;
    const auto lineSelected = [&](int line) {
        return rows ? selection->isRowSelected(line, root) : selection->isColumnSelected(line, root);
    };
    // Counted before anything changes; the cases below use it to refuse when only one line is
    // selected.
    const int selectedLines = rows ? selectedRowCount() : selectedColumnCount();

    // One cell is enough for the line, as the flags below widen it to the full row or column.
    QItemSelection range(index, index);
    switch (itemView->selectionMode()) {
    case QAbstractItemView::SingleSelection:
        if (selectedLines == 1)
            return false;
        break;
    case QAbstractItemView::ContiguousSelection:
        if (selectedLines == 1)
            return false;
        // Taking a line out of the middle of a contiguous selection takes the rest after it too.
        if ((number == 0 || lineSelected(number - 1)) && lineSelected(number + 1)) {
            // With rows 2 to 5 selected, taking out 3 would leave two pieces, so everything from 3
            // on is deselected and row 2 remains. Running on to the last row is harmless, as
            // deselecting an unselected row changes nothing.
            const QModelIndex last = rows ? model->index(rowCount() - 1, 0, root) : model->index(0, columnCount() - 1, root);
            range = QItemSelection(index, last);
        }
        break;
    default:
        break;
    }
    selection->select(range, QItemSelectionModel::Deselect
                                 | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    return true;
}

void AccessibleInstanceView::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Cells created later take their numbers from the changed model, so an empty cache needs no
    // work.
    if (m_childIds.isEmpty())
        return;
    switch (event->modelChangeType()) {
    case QAccessibleTableModelChangeEvent::ModelReset:
        // After a reset the old indexes mean nothing, so no cell can be carried over; child()
        // makes new ones on request.
        for (const QAccessible::Id id : std::as_const(m_childIds))
            deleteCachedChild(id);
        m_childIds.clear();
        break;
    case QAccessibleTableModelChangeEvent::RowsInserted:
    case QAccessibleTableModelChangeEvent::ColumnsInserted: {
        // A second hash, because renumbering in place would overwrite entries that have not moved
        // yet: after an insert at the top of a single column, cell 0 becomes 1, which is still the
        // key of the next cell.
        QHash<int, QAccessible::Id> renumbered;
        for (const QAccessible::Id id : std::as_const(m_childIds)) {
            // The cell's persistent index has already followed the insertion, so this gives the
            // new number. That holds only when the event arrives after the model has finished
            // inserting.
            const int number = indexOfChild(QAccessible::accessibleInterface(id));
            if (number >= 0)
                renumbered.insert(number, id);
            else
                deleteCachedChild(id);
        }
        m_childIds = renumbered;
        break;
    }
    case QAccessibleTableModelChangeEvent::RowsRemoved:
    case QAccessibleTableModelChangeEvent::ColumnsRemoved: {
        QHash<int, QAccessible::Id> renumbered;
        for (const QAccessible::Id id : std::as_const(m_childIds)) {
            const QAccessibleInterface *cell = QAccessible::accessibleInterface(id);
            // Only cells have the type that the unchecked cast below assumes.
            if (!cell || (cell->role() != QAccessible::Cell && cell->role() != QAccessible::ListItem))
                continue;
            const QPersistentModelIndex &index = static_cast<const AccessibleInstanceViewItem *>(cell)->modelIndex();
            // A persistent index turns invalid when its row or column is removed, which marks the
            // cells to delete. The others move down: in a single column, removing row 1 turns cell
            // 2 into cell 1.
            if (index.isValid())
                renumbered.insert(childNumber(index), id);
            else
                deleteCachedChild(id);
        }
        m_childIds = renumbered;
        break;
    }
    // New data moves no cell, so the numbers still hold.
    case QAccessibleTableModelChangeEvent::DataChanged:
        break;
    }
}
