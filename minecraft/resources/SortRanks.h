#pragma once

#include <functional>
#include <vector>

// The place of each source row in one column's sort, so that a sorting proxy compares two
// integers where its comparison reads and compares the rows' texts: a filter that widens puts
// thousands of rows back, each placed by a dozen comparisons. Rows that compare equal share a
// rank, so ties stay ties. The ranks follow rows inserted, removed and changed; anything else
// clears them and the next sort builds them again.
class SortRanks {
public:
    // Whether the source row left sorts before the source row right.
    using Less = std::function<bool(int left, int right)>;

    // Whether ranks of rowCount rows sorted by column are at hand.
    bool holds(int column, int rowCount) const
    {
        return m_column == column && m_column >= 0 && m_rank.size() == size_t(rowCount);
    }
    int column() const { return m_column; }
    bool less(int left, int right) const { return m_rank[size_t(left)] < m_rank[size_t(right)]; }

    void clear();
    void build(int column, int rowCount, const Less &less);
    void rowsInserted(int first, int last, const Less &less);
    void rowsRemoved(int first, int last);
    // The rows' sort data may have changed: each takes its place again.
    void rowsChanged(int first, int last, const Less &less);

private:
    // Takes the rows in [first, last] out of the order; removed drops them for good (the rows
    // after them move up), else they stay in the source to be placed again.
    void takeOut(int first, int last, bool removed);
    void place(int row, const Less &less);
    void renumber();

    int m_column = -1;
    std::vector<int> m_order;             // source rows, sorted
    std::vector<char> m_tiedWithPrevious; // per place in m_order
    std::vector<int> m_rank;              // per source row
};
