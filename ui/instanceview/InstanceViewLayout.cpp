/*
 * Arranges the model's rows into groups and answers where things are. A relayout gathers the rows
 * by group name, builds new group objects, stores a place for each row and then stacks the groups
 * from top to bottom. Item rectangles are relative to their group, so stacking only has to set
 * each group's vertical position. The lookups for items and groups read these results, and
 * scrolling changes only the offset between layout and viewport coordinates.
 */
#include "ui/instanceview/InstanceView.h"

#include <QHash>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>
void InstanceView::changeEvent(QEvent *event)
{
    // Cells are measured in the view's font and style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_sizeHints.clear();
        // The relayout is only queued here; handlers and lookups that need positions earlier force
        // it with executeDelayedItemsLayout.
        scheduleDelayedItemsLayout();
    }
    QAbstractItemView::changeEvent(event);
}

void InstanceView::updateGeometries()
{
    const int count = model() ? model()->rowCount() : 0;
    auto members = gatherMembers(count);

    QHash<QString, VisualGroup *> oldGroups;
    for (VisualGroup *group : m_groups)
        oldGroups.insert(group->text, group);
    std::vector<VisualGroup *> groups;
    groups.reserve(members.size());
    for (const auto &[name, groupMembers] : members) {
        auto *group = new VisualGroup(this, name);
        // A group that was already shown keeps its state; the source is asked only about names
        // absent from the last layout, including one that vanished and came back.
        if (const VisualGroup *old = oldGroups.value(name))
            group->collapsed = old->collapsed;
        else if (m_collapseSource)
            group->collapsed = m_collapseSource(name);
        group->layoutRows(groupMembers.items, groupMembers.sizes);
        groups.push_back(group);
    }

    // A header press waiting for its release stays with the group of the same name.
    const QString pressedName = m_pressGroup ? m_pressGroup->text : QString();
    // The name alone cannot tell whether a group was pressed, since the ungrouped items form a
    // group named "".
    const bool wasPressed = m_pressGroup != nullptr;
    qDeleteAll(m_groups);
    m_groups = std::move(groups);
    m_pressGroup = wasPressed ? groupNamed(pressedName) : nullptr;

    // Until this runs, the stored places point at the groups just deleted. The scroll range then
    // sets the vertical positions, which editors need to find their cells.
    fillLayoutCache(count);
    updateScrollRange();
    updateEditorGeometries();
    viewport()->update();
}

// One pass over the rows gathers every group's members, so a relayout stays linear in the number
// of instances however many groups there are. Size hints are asked again only for items that are
// new or changed since the last relayout.
std::map<QString, InstanceView::Members, InstanceView::LocaleOrder> InstanceView::gatherMembers(int count)
{
    std::map<QString, Members, LocaleOrder> members;
    // Finds a group without walking the ordered map for each row. The pointers stay valid because
    // inserting into a std::map does not move its existing entries.
    QHash<QString, Members *> membersByName;
    if (m_sizeHintDelegate != itemDelegate()) {
        m_sizeHints.clear();
        m_sizeHintDelegate = itemDelegate();
    }
    QHash<QPersistentModelIndex, QSize> sizeHints;
    sizeHints.reserve(count);
    const QStyleOptionViewItem option = viewItemOption();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QString name = index.data(GroupNameRole).toString();
        Members *&group = membersByName[name];
        if (!group)
            group = &members[name];
        const QPersistentModelIndex key(index);
        // A missing hint comes back as a default QSize, which is invalid, so the item is measured.
        QSize size = m_sizeHints.value(key);
        if (!size.isValid())
            size = itemDelegateForIndex(index)->sizeHint(option, index);
        sizeHints.insert(key, size);
        group->items.append(index);
        group->sizes.append(size);
    }
    // The new table holds only rows that exist now, so hints of removed rows go with the old one.
    m_sizeHints = std::move(sizeHints);
    return members;
}

void InstanceView::fillLayoutCache(int count)
{
    m_layoutCache.assign(size_t(count), ItemPlace());
    const int titleHeight = VisualGroup::titleHeight();
    for (VisualGroup *group : m_groups) {
        for (int rowNumber = 0; rowNumber < group->rows.size(); ++rowNumber) {
            const GroupRow &row = group->rows.at(rowNumber);
            const int top = titleHeight + row.rowTop + itemTopGap;
            for (int column = 0; column < row.items.size(); ++column) {
                // With a spacing of 5 and an item width of 100, column 0 starts at x 5 and column
                // 2 at 5 + 105 * 2 = 215.
                const QRect rect(QPoint(m_spacing + (m_spacing + m_itemWidth) * column, top), row.sizes.at(column));
                // Indexed by model row, not by display order, so a lookup by index needs no
                // search.
                m_layoutCache[size_t(row.items.at(column).row())] = {group, column, rowNumber, rect};
            }
        }
    }
}

void InstanceView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    // Read first because changing the range can clamp the bar's value.
    const int remembered = bar->value();
    if (m_groups.empty()) {
        bar->setRange(0, 0);
        return;
    }
    const int titleHeight = VisualGroup::titleHeight();
    int y = m_groupMargin;
    int step = 0;
    for (VisualGroup *group : m_groups) {
        group->verticalPosition = y;
        const int body = group->bodyHeight();
        y += body + titleHeight + m_groupMargin;
        // One step is the average row height of the first group that yields one: a body of 420
        // with 3 rows gives 140. A body height of 0 leaves the step at 0, and the next group is
        // tried.
        if (step == 0 && !group->rows.isEmpty())
            step = body / int(group->rows.size());
    }
    // Also keeps the division in the page step away from zero.
    if (step == 0)
        step = 64;
    bar->setSingleStep(step);
    // A page is a whole number of steps, at least one: a viewport 500 high with a step of 140
    // scrolls by 3 * 140 = 420.
    bar->setPageStep(step * std::max(1, viewport()->height() / step));
    // Content shorter than the view makes the maximum negative; the scroll bar then raises it to
    // the minimum, 0.
    bar->setRange(0, y + m_bottomMargin - height());
    bar->setValue(std::min(remembered, bar->maximum()));
}

void InstanceView::resizeEvent(QResizeEvent *)
{
    // A width of 640 leaves 630 between the margins, and 630 / 105 gives 6 columns.
    const int columns = int(std::floor(double(width() - m_rightMargin - m_leftMargin) / (m_itemWidth + m_spacing)));
    // With the same number of columns the rows break as before, so only the scroll range has to
    // follow the new height.
    if (columns == m_columnsPerRow) {
        updateScrollRange();
        return;
    }
    m_columnsPerRow = columns;
    m_cursor.forget();
    updateGeometries();
}

QRect InstanceView::layoutRect(const QModelIndex &index) const
{
    // A pending relayout means the stored places may describe older rows, so even a const lookup
    // runs it first.
    const_cast<InstanceView *>(this)->executeDelayedItemsLayout();
    if (!index.isValid() || index.column() > 0 || index.model() != model() || index.parent().isValid())
        return {};
    const size_t row = size_t(index.row());
    if (row >= m_layoutCache.size())
        return {};
    const ItemPlace &place = m_layoutCache[row];
    if (!place.group || place.group->collapsed)
        return {};
    return place.rect.translated(0, place.group->verticalPosition);
}

QRect InstanceView::visualRect(const QModelIndex &index) const
{
    const QRect rect = layoutRect(index);
    return rect.isNull() ? rect : rect.translated(-offset());
}

QModelIndex InstanceView::indexAt(const QPoint &point) const
{
    const_cast<InstanceView *>(this)->executeDelayedItemsLayout();
    const QPoint layoutPoint = point + offset();
    for (size_t row = 0; row < m_layoutCache.size(); ++row) {
        const ItemPlace &place = m_layoutCache[row];
        // The rectangle has the item's own measured size, so a point between cells or below a
        // short one finds no item.
        if (place.group && !place.group->collapsed
            && place.rect.translated(0, place.group->verticalPosition).contains(layoutPoint))
            return model()->index(int(row), 0);
    }
    return {};
}

bool InstanceView::isIndexHidden(const QModelIndex &index) const
{
    const VisualGroup *group = groupOfIndex(index);
    return group && group->collapsed;
}

int InstanceView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int InstanceView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void InstanceView::scrollContentsBy(int dx, int dy)
{
    // Areas still waiting for a repaint have to move along with the scrolled contents.
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

// Groups

VisualGroup *InstanceView::groupAt(const QPoint &point, GroupHits &hit) const
{
    const int titleHeight = VisualGroup::titleHeight();
    for (VisualGroup *group : m_groups) {
        const int top = group->verticalPosition;
        const int titleEnd = top + titleHeight;
        const int bodyEnd = titleEnd + group->bodyHeight();
        // Either above the first group or in the gap before this one; the groups further down
        // start lower still and cannot match.
        if (point.y() < top) {
            hit = GroupHit::None;
            continue;
        }
        if (point.y() < titleEnd) {
            hit = GroupHit::Header;
            // Two pixels at the top and bottom of the title band, and its left edge, belong to the
            // header but do not toggle.
            const QRect toggle(m_leftMargin + 2, top + 2, width() - 4, titleHeight - 4);
            if (toggle.contains(point))
                hit |= GroupHit::Toggle;
            return group;
        }
        if (point.y() < bodyEnd) {
            hit = GroupHit::Body;
            return group;
        }
    }
    hit = GroupHit::None;
    return nullptr;
}

VisualGroup *InstanceView::groupNamed(const QString &name) const
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [&name](const VisualGroup *group) { return group->text == name; });
    return it == m_groups.end() ? nullptr : *it;
}

VisualGroup *InstanceView::groupOfIndex(const QModelIndex &index) const
{
    // An index without a group name, even an invalid one, reads as "" and finds the ungrouped
    // group if there is one.
    return groupNamed(index.data(GroupNameRole).toString());
}
