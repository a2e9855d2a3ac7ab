/*
 * Decides which source rows survive, asking the owning proxy for its search text and role filters
 * at every check rather than keeping copies. The owner therefore has to call refilter() after
 * changing either.
 */
#include "ui/widgets/versions/VersionFilterModel.h"

#include "meta/BaseVersionList.h"
#include "ui/widgets/versions/VersionProxyModel.h"

VersionFilterModel::VersionFilterModel(VersionProxyModel *owner) : QSortFilterProxyModel(owner), m_owner(owner) {}

void VersionFilterModel::refilter()
{
    invalidateFilter();
}

bool VersionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const QString search = m_owner->search();
    if (!search.isEmpty()) {
        const QString version = sourceModel()->data(index, BaseVersionList::VersionRole).toString();
        if (!version.contains(search, Qt::CaseInsensitive))
            return false;
    }
    const auto &filters = m_owner->roleFilters();
    // A row must pass every filter; an empty set of filters accepts it.
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (!it.value()(sourceModel()->data(index, it.key()).toString()))
            return false;
    }
    return true;
}
