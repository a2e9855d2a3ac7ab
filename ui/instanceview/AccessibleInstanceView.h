#pragma once

#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QString>

class QAbstractItemView;
class QModelIndex;

// The accessibility factory of the instance view, installed once at start-up: the table
// interface for widgets of the class "InstanceView", nothing for others.
QAccessibleInterface *instanceViewAccessibleFactory(const QString &className, QObject *object);

// The instance view as assistive technology sees it: a list whose children are the instances,
// as a table over the view's model. Model, root, selection and its mode are read from the view
// each time; only the cell interfaces made so far are kept.
class AccessibleInstanceView : public QAccessibleTableInterface, public QAccessibleObject {
public:
    explicit AccessibleInstanceView(QWidget *view);
    ~AccessibleInstanceView() override;

    bool isValid() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    QAbstractItemView *view() const;
    // row × columns + column; -1 without a model or for an invalid index.
    int childNumber(const QModelIndex &index) const;
    void deleteCachedChild(QAccessible::Id id) const;
    bool selectLine(int number, Qt::Orientation orientation);
    bool unselectLine(int number, Qt::Orientation orientation);

    // Cell interfaces by child number; the registry owns them, this deletes them.
    mutable QHash<int, QAccessible::Id> m_childIds;
};
