#pragma once

#include <QCoreApplication>
#include <QFlags>
#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QSize>
#include <QString>

class InstanceView;
class QPainter;
class QStyleOptionViewItem;

// Where a point falls on a group of the instance view.
enum class GroupHit {
    None = 0,
    Toggle = 2, // on the header's toggle area, nearly all of the title band
    Header = 4, // in the title band
    Body = 8,   // among the group's cells
};
Q_DECLARE_FLAGS(GroupHits, GroupHit)
Q_DECLARE_OPERATORS_FOR_FLAGS(GroupHits)

// One row of cells of a group.
struct GroupRow {
    QList<QModelIndex> items;
    // The delegate's size hint of each item.
    QList<QSize> sizes;
    int rowHeight = 0;
    // Relative to the end of the group's title band.
    int rowTop = 0;
};

// One group of the instance view: the instances sharing a group name, under one header. The
// view makes its groups on every relayout and owns them.
struct VisualGroup {
    Q_DECLARE_TR_FUNCTIONS(VisualGroup)

public:
    VisualGroup(InstanceView *view, const QString &text) : view(view), text(text) {}

    // The bold application font's height plus room above and below.
    static int titleHeight();
    // 0 while collapsed.
    int bodyHeight() const;
    // Splits the items into rows of the view's column count; a collapsed group lays out too.
    // sizes: the delegate's size hint of each item.
    void layoutRows(const QList<QModelIndex> &items, const QList<QSize> &sizes);
    // (column, row) of the index; (0, 0), with a warning, when the group does not hold it.
    QPair<int, int> cellOf(const QModelIndex &index) const;
    // option: the view's item option with the group's rectangle and the view's palette.
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option) const;

    InstanceView *view; // not owned
    QString text;       // empty for instances without a group
    bool collapsed = false;
    QList<GroupRow> rows;
    // In layout coordinates, set by the view's scroll range pass.
    int verticalPosition = 0;
};
