/*
 * Works out the target cell of a keyboard move from the groups' rows of items. The current cell is
 * first located as a column and row within its group; the move then stays in that group or steps
 * to the nearest one that is not collapsed. Vertical moves read the remembered column and leave it
 * alone, while a horizontal move that finds a target replaces it.
 */
#include "ui/instanceview/GroupCursor.h"

#include <algorithm>

namespace {

// Column k of a row: its item k, or its last item when the row is shorter.
const QModelIndex &itemAt(const GroupRow &row, int column)
{
    // Column 3 in a row of two items gives min(3, 1) = 1, its last item. The row must hold at
    // least one item.
    return row.items.at(std::min<qsizetype>(column, row.items.size() - 1));
}

} // namespace

int GroupCursor::nearestExpandedGroup(const std::vector<VisualGroup *> &groups, int from, int step)
{
    // The start itself is not tested. From 2 with step -1, a collapsed group 1 is passed over and
    // 0 is returned if it is expanded.
    for (int position = from + step; position >= 0 && position < int(groups.size()); position += step) {
        if (!groups[size_t(position)]->collapsed)
            return position;
    }
    return -1;
}

QModelIndex GroupCursor::move(const std::vector<VisualGroup *> &groups, const VisualGroup *group,
                              const QModelIndex &current, Move move)
{
    // The group must be in the list, since its neighbours are found by this position.
    const int position = int(std::find(groups.begin(), groups.end(), group) - groups.begin());
    const auto [column, rowNumber] = group->cellOf(current);
    // Taken from the current cell only when nothing is remembered; overwriting it on each move
    // would lose the column after a shorter row.
    if (m_column < 0)
        m_column = column;
    const GroupRow &row = group->rows.at(rowNumber);
    const bool lastRow = rowNumber == group->rows.size() - 1;

    switch (move) {
    case Move::Up: {
        if (rowNumber > 0)
            return itemAt(group->rows.at(rowNumber - 1), m_column);
        const int previous = nearestExpandedGroup(groups, position, -1);
        // The previous group is entered at its last row, the one nearest above. With column 3
        // remembered and two items there, item 1 is chosen and 3 stays remembered for the next
        // step.
        return previous < 0 ? current : itemAt(groups[size_t(previous)]->rows.constLast(), m_column);
    }
    case Move::Down: {
        if (!lastRow)
            return itemAt(group->rows.at(rowNumber + 1), m_column);
        const int next = nearestExpandedGroup(groups, position, 1);
        return next < 0 ? current : itemAt(groups[size_t(next)]->rows.constFirst(), m_column);
    }
    case Move::Left: {
        if (column > 0) {
            m_column = column - 1;
            return row.items.at(column - 1);
        }
        // At the start of a row the move wraps to the end of the row before, which may belong to
        // an earlier group.
        const GroupRow *target = nullptr;
        if (rowNumber > 0) {
            target = &group->rows.at(rowNumber - 1);
        } else {
            const int previous = nearestExpandedGroup(groups, position, -1);
            if (previous < 0)
                return current;
            target = &groups[size_t(previous)]->rows.constLast();
        }
        m_column = int(target->items.size()) - 1;
        return target->items.constLast();
    }
    case Move::Right: {
        if (column < row.items.size() - 1) {
            m_column = column + 1;
            return row.items.at(column + 1);
        }
        // The mirror case: past the end of a row comes the first item of the next one, if need be
        // in a later group.
        const GroupRow *target = nullptr;
        if (!lastRow) {
            target = &group->rows.at(rowNumber + 1);
        } else {
            const int next = nearestExpandedGroup(groups, position, 1);
            if (next < 0)
                return current;
            target = &groups[size_t(next)]->rows.constFirst();
        }
        m_column = 0;
        return target->items.constFirst();
    }
    case Move::Home:
        m_column = 0;
        return row.items.constFirst();
    case Move::End:
        m_column = int(row.items.size()) - 1;
        return row.items.constLast();
    default:
        return current;
    }
}
