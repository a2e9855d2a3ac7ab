/*
 * Answers an assistive technology's questions about one cell from the view, its model and its
 * selection model, asked anew on each call. The validity check guards the text, geometry, state
 * and selection methods, because the view or the row may be gone. Actions arrive by name and end
 * in selecting or unselecting: a view that selects whole lines is served through the parent's
 * table interface, any other through the selection model directly.
 */
#include "ui/instanceview/AccessibleInstanceViewItem.h"

#include <QAbstractItemView>

AccessibleInstanceViewItem::AccessibleInstanceViewItem(QAbstractItemView *view, const QModelIndex &index)
    : m_view(view), m_index(index)
{
}

// The guarded view pointer turns null when the view is destroyed, and the persistent index turns
// invalid when its row is removed, so a kept cell interface notices both here.
bool AccessibleInstanceViewItem::isValid() const
{
    return m_view && m_view->model() && m_index.isValid();
}

QAccessibleInterface *AccessibleInstanceViewItem::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

QString AccessibleInstanceViewItem::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name: {
        const QString name = m_index.data(Qt::AccessibleTextRole).toString();
        // The display text stands in when the model gives no accessible name, so a model without
        // that role still yields a readable cell.
        return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
    }
    case QAccessible::Description:
        return m_index.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

void AccessibleInstanceViewItem::setText(QAccessible::Text, const QString &text)
{
    // Writes through the model under the edit role, and leaves items that are not editable
    // untouched. The result of the write is not reported.
    if (isValid() && m_index.flags().testFlag(Qt::ItemIsEditable))
        m_view->model()->setData(m_index, text, Qt::EditRole);
}

QRect AccessibleInstanceViewItem::rect() const
{
    if (!isValid())
        return {};
    QRect rect = m_view->visualRect(m_index);
    if (rect.isNull())
        return rect;
    // The visual rectangle counts from the viewport's corner, while the mapping below starts from
    // the view's own. With the viewport at (1, 1), a cell at (10, 20) becomes (11, 21) in the view
    // and is then mapped to the screen.
    rect.translate(m_view->viewport()->pos());
    rect.moveTopLeft(m_view->mapToGlobal(rect.topLeft()));
    return rect;
}

QAccessible::State AccessibleInstanceViewItem::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    // Both rectangles are in screen coordinates. A null rectangle intersects nothing, so a cell
    // without a place in the layout counts as invisible too.
    const QRect viewRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    if (!rect().intersects(viewRect))
        state.invisible = true;
    if (const QItemSelectionModel *selection = m_view->selectionModel()) {
        state.selected = selection->isSelected(m_index);
        state.focused = selection->currentIndex() == m_index;
    }
    if (m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
        state.checked = true;
    if (m_index.flags().testFlag(Qt::ItemIsSelectable)) {
        state.selectable = true;
        state.focusable = true;
        if (m_view->selectionMode() == QAbstractItemView::MultiSelection)
            state.multiSelectable = true;
        else if (m_view->selectionMode() == QAbstractItemView::ExtendedSelection)
            state.extSelectable = true;
    }
    return state;
}

void *AccessibleInstanceViewItem::interface_cast(QAccessible::InterfaceType type)
{
    // With several base classes, each interface can sit at its own address inside the object. The
    // cast must therefore pick the exact base before the pointer loses its type.
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool AccessibleInstanceViewItem::isSelected() const
{
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
}

int AccessibleInstanceViewItem::columnIndex() const
{
    return m_index.isValid() ? m_index.column() : -1;
}

int AccessibleInstanceViewItem::rowIndex() const
{
    return m_index.isValid() ? m_index.row() : -1;
}

QStringList AccessibleInstanceViewItem::actionNames() const
{
    return {toggleAction()};
}

void AccessibleInstanceViewItem::doAction(const QString &actionName)
{
    // One action serves both directions: the current selection decides which, and unknown names
    // are ignored.
    if (actionName != toggleAction())
        return;
    if (isSelected())
        unselectCell();
    else
        selectCell();
}

// A view that selects whole rows or columns selects them through its table, whose rules for them
// hold for the cell too; false when the view selects single items.
bool AccessibleInstanceViewItem::changeLineOfCell(bool select)
{
    QAccessibleInterface *view = parent();
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    switch (m_view->selectionBehavior()) {
    case QAbstractItemView::SelectRows:
        if (table)
            select ? table->selectRow(m_index.row()) : table->unselectRow(m_index.row());
        // True even when there was no table or it refused the line: the caller must not go on to
        // select the single cell in a view that works by lines.
        return true;
    case QAbstractItemView::SelectColumns:
        if (table)
            select ? table->selectColumn(m_index.column()) : table->unselectColumn(m_index.column());
        return true;
    case QAbstractItemView::SelectItems:
        break;
    }
    return false;
}

void AccessibleInstanceViewItem::selectCell()
{
    // The order of the tests matters: the line change reads the view without a check of its own,
    // and it must not run when selection is switched off.
    if (!isValid() || m_view->selectionMode() == QAbstractItemView::NoSelection || changeLineOfCell(true))
        return;
    // The select flag below merely adds to the selection, so the old item has to go first to keep
    // a single one.
    if (m_view->selectionMode() == QAbstractItemView::SingleSelection)
        m_view->clearSelection();
    if (QItemSelectionModel *selection = m_view->selectionModel())
        selection->select(m_index, QItemSelectionModel::Select);
}

void AccessibleInstanceViewItem::unselectCell()
{
    if (!isValid() || m_view->selectionMode() == QAbstractItemView::NoSelection || changeLineOfCell(false))
        return;
    QItemSelectionModel *selection = m_view->selectionModel();
    if (!selection)
        return;
    // Outside the toggling modes a view keeps its one selected item.
    const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
    // In single selection with one item selected the count is 1 and the call ends here; with two
    // selected it goes on and removes this cell.
    if (mode != QAbstractItemView::MultiSelection && mode != QAbstractItemView::ExtendedSelection
        && selection->selectedIndexes().size() <= 1)
        return;
    selection->select(m_index, QItemSelectionModel::Deselect);
}
