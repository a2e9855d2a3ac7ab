#include "ui/pages/modplatform/ftb/FilterModel.h"

#include "core/text/StringUtils.h"
#include "modplatform/ftb/FTBPackManifest.h"

#include <QDebug>

namespace Ftb {

FilterModel::FilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    m_sortings.insert(tr("Sort by Plays"), ByPlays);
    m_sortings.insert(tr("Sort by Installs"), ByInstalls);
    m_sortings.insert(tr("Sort by Name"), ByName);
}

void FilterModel::setSorting(const QString &label)
{
    m_currentSorting = m_sortings.value(label, ByPlays);
    invalidate();
}

void FilterModel::setSearchText(const QString &text)
{
    m_searchText = text;
    invalidate();
}

bool FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_searchText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto pack = sourceModel()->data(index, Qt::UserRole).value<FTB::Modpack>();
    return pack.name.contains(m_searchText, Qt::CaseInsensitive);
}

bool FilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto leftPack = sourceModel()->data(left, Qt::UserRole).value<FTB::Modpack>();
    const auto rightPack = sourceModel()->data(right, Qt::UserRole).value<FTB::Modpack>();
    switch (m_currentSorting) {
    case ByPlays:
        return leftPack.plays < rightPack.plays;
    case ByInstalls:
        return leftPack.installs < rightPack.installs;
    case ByName:
        // Inverted: the view sorts descending, which shows the names in ascending order.
        return StringUtils::compareNatural(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    qWarning() << "Invalid sorting set!";
    return true;
}

} // namespace Ftb
