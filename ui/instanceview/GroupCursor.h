#pragma once

#include "ui/instanceview/VisualGroup.h"

#include <QModelIndex>

#include <vector>

// Keyboard moves over the cells of the instance view's groups. Moves cross into the nearest
// expanded group before or after; up and down keep the column they started from, so going
// through a shorter row and back returns to it.
class GroupCursor {
public:
    enum class Move { Up, Down, Left, Right, Home, End };

    // The cell the move leads to from current, which lies in group (one of groups); current
    // itself when there is none.
    QModelIndex move(const std::vector<VisualGroup *> &groups, const VisualGroup *group, const QModelIndex &current,
                     Move move);
    // The current cell was set by other means: the next move starts from its own column.
    void forget() { m_column = -1; }

private:
    // -1 when none is found.
    static int nearestExpandedGroup(const std::vector<VisualGroup *> &groups, int from, int step);

    // Remembered for vertical moves; -1 = none.
    int m_column = -1;
};
