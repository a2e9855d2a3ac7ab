/*
 * Gives PackFilterModel the FTB page's sort choices, its name test for the search text and the
 * comparison behind each sort.
 */
#include "ui/pages/modplatform/ftb/FilterModel.h"

#include "core/text/StringUtils.h"

#include <QDebug>

namespace Ftb {

FilterModel::FilterModel(QObject *parent) : PackFilterModel(ByPlays, parent)
{
    addSorting(tr("Sort by Plays"), ByPlays);
    addSorting(tr("Sort by Installs"), ByInstalls);
    addSorting(tr("Sort by Name"), ByName);
}

bool FilterModel::matches(const FTB::Modpack &pack, const QString &term) const
{
    // An empty term is contained in every name, so it lets all packs through.
    return pack.name.contains(term, Qt::CaseInsensitive);
}

bool FilterModel::packLessThan(const FTB::Modpack &left, const FTB::Modpack &right) const
{
    switch (currentSorting()) {
    case ByPlays:
        return left.plays < right.plays;
    case ByInstalls:
        return left.installs < right.installs;
    case ByName:
        // Inverted: the view sorts descending, which shows the names in ascending order.
        return StringUtils::compareNatural(left.name, right.name, Qt::CaseSensitive) > 0;
    }
    // Reached only when the stored sort value is none of the three above.
    qWarning() << "Invalid sorting set!";
    return true;
}

} // namespace Ftb
