/*
 * Decides which FTB app instances pass the search and how two of them are ordered, with the sort
 * value kept by the base class choosing between game version and name.
 */
#include "ui/pages/modplatform/import_ftb/FilterModel.h"

#include "core/text/StringUtils.h"
#include "core/text/Version.h"

namespace FTBImportAPP {

FilterModel::FilterModel(QObject *parent) : PackFilterModel(ByGameVersion, parent)
{
    addSorting(tr("Sort by Name"), ByName);
    addSorting(tr("Sort by Game Version"), ByGameVersion);
}

bool FilterModel::matches(const Modpack &pack, const QString &term) const
{
    // An empty term is part of every name, so it lets all packs through.
    return pack.name.contains(term, Qt::CaseInsensitive);
}

bool FilterModel::packLessThan(const Modpack &left, const Modpack &right) const
{
    if (currentSortingValue() == ByGameVersion)
        return Version(left.mcVersion) < Version(right.mcVersion);
    // Inverted: the view sorts descending, which shows the names in ascending order.
    return StringUtils::compareNatural(left.name, right.name, Qt::CaseSensitive) > 0;
}

} // namespace FTBImportAPP
