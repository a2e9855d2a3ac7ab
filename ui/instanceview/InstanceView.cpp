/*
 * Lays out and scrolls a grid of grouped instances on top of Qt's item view. Model changes drop
 * the cached size hints they make stale and request a delayed layout instead of computing one at
 * once. Keyboard moves are handed to the group cursor, while scrolling and selection work from the
 * cells' visual rectangles. The view also owns its groups and the optional cat painter, whose new
 * frames repaint the viewport.
 */
#include "ui/instanceview/InstanceView.h"

#include "core/AppServices.h"
#include "ui/themes/cats/CatPainter.h"

#include <QAccessible>
#include <QScrollBar>

#include <algorithm>
#include <map>
bool InstanceView::LocaleOrder::operator()(const QString &left, const QString &right) const
{
    const int order = QString::localeAwareCompare(left, right);
    // Names that the locale treats as equal are told apart by plain comparison, so only identical
    // names are equivalent in this order.
    return order != 0 ? order < 0 : left < right;
}

InstanceView::InstanceView(QWidget *parent) : QAbstractItemView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAutoScroll(true);
    setCatVisible(AppServices::boolSetting(QStringLiteral("TheCat")));
    // Any scroll repaints the whole viewport.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

InstanceView::~InstanceView()
{
    // The groups are held as plain pointers and belong to the view.
    qDeleteAll(m_groups);
}

void InstanceView::setModel(QAbstractItemModel *newModel)
{
    if (newModel == model())
        return;
    if (QAbstractItemModel *old = model()) {
        // These two connections are made by this class, so it also has to undo them; otherwise the
        // old model would go on triggering layouts here.
        disconnect(old, &QAbstractItemModel::modelReset, this, &InstanceView::modelReset);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &InstanceView::rowsRemoved);
    }
    // The hints are keyed by indexes of the old model and mean nothing for the new one.
    m_sizeHints.clear();
    QAbstractItemView::setModel(newModel);
    if (newModel) {
        connect(newModel, &QAbstractItemModel::modelReset, this, &InstanceView::modelReset);
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, &InstanceView::rowsRemoved);
    }
}

// Showing the cat again while it is visible builds a new painter, which picks up the image chosen
// at that moment.
void InstanceView::setCatVisible(bool visible)
{
    if (m_catPainter) {
        m_catPainter->disconnect(viewport());
        delete m_catPainter;
    }
    if (visible) {
        m_catPainter = new CatPainter(CatPainter::chosenImage(), this);
        connect(m_catPainter, &CatPainter::updateFrame, viewport(), qOverload<>(&QWidget::update));
    }
    viewport()->update();
}

QStyleOptionViewItem InstanceView::viewItemOption() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
}

// Model changes: each ends in one relayout.

void InstanceView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &)
{
    // Hints are dropped for top-level rows only, under their column 0 index: a change of rows 2 to
    // 4 removes three. The layout is requested in any case.
    if (model() && topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid()) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            m_sizeHints.remove(QPersistentModelIndex(model()->index(row, 0)));
    }
    scheduleDelayedItemsLayout();
}

void InstanceView::rowsInserted(const QModelIndex &, int, int)
{
    // Merely marks the layout as due: several requests before control returns to the event loop
    // end in a single run.
    scheduleDelayedItemsLayout();
}

void InstanceView::rowsAboutToBeRemoved(const QModelIndex &, int, int)
{
    // The rows are still in the model at this point; the delayed run comes after the removal.
    scheduleDelayedItemsLayout();
}

void InstanceView::modelReset()
{
    m_sizeHints.clear();
    scheduleDelayedItemsLayout();
}

void InstanceView::rowsRemoved()
{
    // By now the rows are gone, so a layout that runs from here on sees just the remaining ones.
    scheduleDelayedItemsLayout();
}

void InstanceView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // Accessible children are numbered row × columns + column, so in a model of one column row
        // 5 is child 5.
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

// Keyboard, scrolling and selection

QModelIndex InstanceView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return current;
    // An index that belongs to no group has no neighbours to move to, so the cursor stays.
    const VisualGroup *group = groupOfIndex(current);
    if (!group)
        return current;
    using Move = GroupCursor::Move;
    static const std::map<CursorAction, Move> moves = {
        {MoveUp, Move::Up},       {MoveDown, Move::Down}, {MoveLeft, Move::Left},
        {MoveRight, Move::Right}, {MoveHome, Move::Home}, {MoveEnd, Move::End},
    };
    // Pages and next/previous keep the current cell.
    const auto move = moves.find(cursorAction);
    return move == moves.end() ? current : m_cursor.move(m_groups, group, current, move->second);
}

void InstanceView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    // A cell that is already in full view is just repainted, without moving the scroll bar.
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    int value = verticalScrollBar()->value();
    const QRect grown = rect.adjusted(-m_spacing, -m_spacing, m_spacing, m_spacing);
    // The shift that brings the cell's bottom to the lower edge. In an area 400 high, a cell from
    // 500 to 599 gives min(500, 200) = 200. A cell taller than the area, from 100 to 599, gives
    // min(100, 200) = 100, so its top stays in view.
    const int towardsBottom = std::min(grown.top(), grown.bottom() - area.height() + 1);
    switch (hint) {
    case PositionAtTop:
        value += grown.top();
        break;
    case PositionAtBottom:
        value += towardsBottom;
        break;
    case PositionAtCenter:
        // With the same area and a cell 100 high at 500, the shift is 500 - 300 / 2 = 350, which
        // leaves 150 above and below it.
        value += grown.top() - (area.height() - grown.height()) / 2;
        break;
    case EnsureVisible:
        // The top edge is tested first, so a cell that sticks out at both ends is aligned by its
        // top.
        if (rect.top() < area.top())
            value += grown.top();
        else if (rect.bottom() > area.bottom())
            value += towardsBottom;
        break;
    }
    // The scroll bar limits the value to its range, so a target beyond either end needs no check
    // here.
    verticalScrollBar()->setValue(value);
}

void InstanceView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    // The layout cache sets the bound, not the model's row count, so rows added since the last
    // layout are not reached.
    for (int row = 0; row < int(m_layoutCache.size()); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (visualRect(index).intersects(rect))
            selectionModel()->select(index, command);
    }
}

QRegion InstanceView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    if (!model())
        return region;
    // Joins the rectangles cell by cell, since neighbouring rows of the model can lie in different
    // lines or groups of the grid. An empty rectangle adds nothing to the region.
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column)
                region += visualRect(model()->index(row, column, rootIndex()));
        }
    }
    return region;
}
