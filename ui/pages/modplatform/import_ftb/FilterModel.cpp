#include "ui/pages/modplatform/import_ftb/FilterModel.h"

#include "core/text/StringUtils.h"
#include "core/text/Version.h"
#include "modplatform/import_ftb/Modpack.h"

namespace FTBImportAPP {

FilterModel::FilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    m_sortings.insert(tr("Sort by Name"), ByName);
    m_sortings.insert(tr("Sort by Game Version"), ByGameVersion);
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
    const auto pack = sourceModel()->data(index, Qt::UserRole).value<Modpack>();
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

bool FilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto leftPack = sourceModel()->data(left, Qt::UserRole).value<Modpack>();
    const auto rightPack = sourceModel()->data(right, Qt::UserRole).value<Modpack>();
    if (m_currentSorting == ByGameVersion)
        return Version(leftPack.mcVersion) < Version(rightPack.mcVersion);
    // Inverted: the view sorts descending, which shows the names in ascending order.
    return StringUtils::compareNatural(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
}

} // namespace FTBImportAPP
