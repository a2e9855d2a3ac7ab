#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

// A whole catalogue of one platform's packs as its page lists them: the packs the search term
// matches, in the sort the user chose. The list model hands each row's Pack out as Qt::UserRole.
// The platform names its sorts (translated labels, each for one value of its own sort enum), says
// what a term matches and compares two packs; the comparisons are written for the views'
// descending sort of column 0.
template <typename Pack> class PackFilterModel : public QSortFilterProxyModel {
public:
    // The label of the sort in force (the first in label order), empty when none has it.
    QString translateCurrentSorting() const { return m_sortings.key(m_currentSorting); }
    void setSearchTerm(const QString &term)
    {
        m_searchTerm = term;
        invalidate();
    }

protected:
    PackFilterModel(int sorting, QObject *parent) : QSortFilterProxyModel(parent), m_currentSorting(sorting)
    {
    }

    void addSorting(const QString &label, int sorting) { m_sortings.insert(label, sorting); }
    // The sorts by label, in label order, as the platform's enum.
    template <typename Sorting> QMap<QString, Sorting> sortingsAs() const
    {
        QMap<QString, Sorting> sortings;
        for (auto it = m_sortings.cbegin(); it != m_sortings.cend(); ++it)
            sortings.insert(it.key(), Sorting(it.value()));
        return sortings;
    }
    int sortingOf(const QString &label, int otherwise) const { return m_sortings.value(label, otherwise); }
    int currentSortingValue() const { return m_currentSorting; }
    void setSortingValue(int sorting)
    {
        m_currentSorting = sorting;
        invalidate();
    }

    // Whether the pack matches a search term that is not empty.
    virtual bool matches(const Pack &pack, const QString &term) const = 0;
    virtual bool packLessThan(const Pack &left, const Pack &right) const = 0;

    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (m_searchTerm.isEmpty())
            return true;
        return matches(packAt(sourceModel()->index(sourceRow, 0, sourceParent)), m_searchTerm);
    }
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        return packLessThan(packAt(left), packAt(right));
    }

private:
    Pack packAt(const QModelIndex &index) const
    {
        return sourceModel()->data(index, Qt::UserRole).template value<Pack>();
    }

    QMap<QString, int> m_sortings;
    int m_currentSorting;
    QString m_searchTerm;
};
