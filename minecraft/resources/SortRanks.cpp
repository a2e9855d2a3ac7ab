#include "minecraft/resources/SortRanks.h"

#include <algorithm>
#include <numeric>

void SortRanks::clear()
{
    m_column = -1;
    m_order.clear();
    m_tiedWithPrevious.clear();
    m_rank.clear();
}

void SortRanks::build(int column, int rowCount, const Less &less)
{
    m_column = column;
    m_order.resize(size_t(std::max(rowCount, 0)));
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), less);
    m_tiedWithPrevious.assign(m_order.size(), 0);
    for (size_t place = 1; place < m_order.size(); ++place)
        m_tiedWithPrevious[place] = !less(m_order[place - 1], m_order[place]);
    renumber();
}

void SortRanks::rowsInserted(int first, int last, const Less &less)
{
    if (m_column < 0)
        return;
    const int count = last - first + 1;
    for (int &row : m_order)
        if (row >= first)
            row += count;
    for (int row = first; row <= last; ++row)
        place(row, less);
    renumber();
}

void SortRanks::rowsRemoved(int first, int last)
{
    if (m_column < 0)
        return;
    takeOut(first, last, true);
    renumber();
}

void SortRanks::rowsChanged(int first, int last, const Less &less)
{
    if (m_column < 0)
        return;
    first = std::max(first, 0);
    last = std::min(last, int(m_rank.size()) - 1);
    if (first > last)
        return;
    // Placing each of many rows costs more than sorting them all once.
    if (size_t(last - first + 1) * 4 > m_rank.size()) {
        build(m_column, int(m_rank.size()), less);
        return;
    }
    takeOut(first, last, false);
    for (int row = first; row <= last; ++row)
        place(row, less);
    renumber();
}

void SortRanks::takeOut(int first, int last, bool removed)
{
    const int count = last - first + 1;
    size_t kept = 0;
    // A row stays tied with the row now before it only if it was tied with every row between:
    // ties are an equivalence.
    bool tied = true;
    for (size_t place = 0; place < m_order.size(); ++place) {
        tied = tied && m_tiedWithPrevious[place];
        const int row = m_order[place];
        if (row >= first && row <= last)
            continue;
        m_order[kept] = removed && row > last ? row - count : row;
        m_tiedWithPrevious[kept] = kept > 0 && tied;
        ++kept;
        tied = true;
    }
    m_order.resize(kept);
    m_tiedWithPrevious.resize(kept);
}

void SortRanks::place(int row, const Less &less)
{
    // After the rows equal to it, as the sort that keeps the order of equal rows places it.
    const auto at = std::upper_bound(m_order.begin(), m_order.end(), row, less);
    const auto place = size_t(at - m_order.begin());
    m_order.insert(at, row);
    m_tiedWithPrevious.insert(m_tiedWithPrevious.begin() + std::ptrdiff_t(place),
                              char(place > 0 && !less(m_order[place - 1], row)));
    // The row after it sorts after it, or the search would have stopped later.
    if (place + 1 < m_order.size())
        m_tiedWithPrevious[place + 1] = 0;
}

void SortRanks::renumber()
{
    m_rank.assign(m_order.size(), 0);
    int rank = 0;
    for (size_t place = 0; place < m_order.size(); ++place) {
        if (!m_tiedWithPrevious[place])
            rank = int(place);
        m_rank[size_t(m_order[place])] = rank;
    }
}
