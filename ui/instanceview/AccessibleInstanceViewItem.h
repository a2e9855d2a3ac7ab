/*
 * Joins three accessibility interfaces in one object for a single cell: the general one, the table
 * cell and the action. Facts that are the same for each cell, such as a span of one row and
 * column, no children and no headers, are answered inline. The rest is worked out from a view
 * pointer and an index that both notice when their target disappears.
 */
#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

// One instance of the instance view for assistive technology: a list item that can be selected,
// renamed and toggled. It outlives its view safely: it then reports itself invalid.
class AccessibleInstanceViewItem : public QAccessibleInterface,
                                   public QAccessibleTableCellInterface,
                                   public QAccessibleActionInterface {
public:
    AccessibleInstanceViewItem(QAbstractItemView *view, const QModelIndex &index);

    const QPersistentModelIndex &modelIndex() const { return m_index; }

    bool isValid() const override;
    // No QObject stands behind a cell, which is drawn by the view and is not a widget.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *parent() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The view's own interface is both parent and table.
    QAccessibleInterface *table() const override { return parent(); }

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Returns true when the view selects by lines and the request is thereby settled; needs a live
    // view.
    bool changeLineOfCell(bool select);
    void selectCell();
    void unselectCell();

    // Not owned; becomes null when the view is destroyed.
    QPointer<QAbstractItemView> m_view;
    // Persistent, so it follows its item when rows are inserted, removed or moved.
    QPersistentModelIndex m_index;
};
