#include "ui/pages/modplatform/atlauncher/AtlFilterModel.h"

#include "core/text/Version.h"
#include "core/text/StringUtils.h"
#include "modplatform/atlauncher/IndexedPack.h"

namespace Atl {

FilterModel::FilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    m_sortings.insert(tr("Sort by Popularity"), ByPopularity);
    m_sortings.insert(tr("Sort by Name"), ByName);
    m_sortings.insert(tr("Sort by Game Version"), ByGameVersion);
}

QString FilterModel::translateCurrentSorting() const
{
    return m_sortings.key(m_currentSorting);
}

void FilterModel::setSorting(Sorting sorting)
{
    m_currentSorting = sorting;
    invalidate();
}

void FilterModel::setSearchTerm(const QString &term)
{
    m_searchTerm = term;
    invalidate();
}

bool FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_searchTerm.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto pack = sourceModel()->data(index, Qt::UserRole).value<ATLauncher::IndexedPack>();
    if (m_searchTerm.startsWith(QLatin1Char('#')))
        return QString::number(pack.id) == m_searchTerm.mid(1);
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

bool FilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto leftPack = sourceModel()->data(left, Qt::UserRole).value<ATLauncher::IndexedPack>();
    const auto rightPack = sourceModel()->data(right, Qt::UserRole).value<ATLauncher::IndexedPack>();
    switch (m_currentSorting) {
    case ByPopularity:
        return leftPack.position > rightPack.position;
    case ByGameVersion: {
        // The list model keeps only packs with a version; a stray empty one sorts lowest.
        const QString leftGame =
            leftPack.versions.isEmpty() ? QString() : leftPack.versions.first().minecraft;
        const QString rightGame =
            rightPack.versions.isEmpty() ? QString() : rightPack.versions.first().minecraft;
        return Version(leftGame) < Version(rightGame);
    }
    case ByName:
        return StringUtils::compareNatural(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    return false;
}

} // namespace Atl
