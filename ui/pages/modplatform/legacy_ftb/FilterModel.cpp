#include "ui/pages/modplatform/legacy_ftb/FilterModel.h"

#include "core/text/StringUtils.h"
#include "core/text/Version.h"
#include "modplatform/legacy_ftb/Modpack.h"

#include <QDebug>

namespace LegacyFTB {

FilterModel::FilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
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
    const Modpack pack = sourceModel()->data(index, Qt::UserRole).value<Modpack>();
    if (m_searchTerm.startsWith(QLatin1Char('#')))
        return pack.packCode == m_searchTerm.mid(1);
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

bool FilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Modpack leftPack = sourceModel()->data(left, Qt::UserRole).value<Modpack>();
    const Modpack rightPack = sourceModel()->data(right, Qt::UserRole).value<Modpack>();
    switch (m_currentSorting) {
    case ByGameVersion:
        return Version(leftPack.mcVersion) < Version(rightPack.mcVersion);
    case ByName:
        return StringUtils::compareNatural(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    qWarning() << "Invalid sorting set!";
    return false;
}

} // namespace LegacyFTB
