/*
 * Decides which ATLauncher packs match the search text and how two packs compare under the chosen
 * sorting, whose labels the constructor registers.
 */
#include "ui/pages/modplatform/atlauncher/AtlFilterModel.h"

#include "core/text/Version.h"
#include "core/text/StringUtils.h"

namespace Atl {

FilterModel::FilterModel(QObject *parent) : PackFilterModel(ByPopularity, parent)
{
    addSorting(tr("Sort by Popularity"), ByPopularity);
    addSorting(tr("Sort by Name"), ByName);
    addSorting(tr("Sort by Game Version"), ByGameVersion);
}

bool FilterModel::matches(const ATLauncher::IndexedPack &pack, const QString &term) const
{
    // A lone "#" matches nothing: the rest is empty, and no id prints as empty text.
    if (term.startsWith(QLatin1Char('#')))
        return QString::number(pack.id) == term.mid(1);
    return pack.name.contains(term, Qt::CaseInsensitive);
}

bool FilterModel::packLessThan(const ATLauncher::IndexedPack &left,
                               const ATLauncher::IndexedPack &right) const
{
    switch (getCurrentSorting()) {
    case ByPopularity:
        // Of positions 1 and 2, the pack at 2 is the lesser, so a descending sort puts position 1
        // first.
        return left.position > right.position;
    case ByGameVersion: {
        // The list model keeps only packs with a version; a stray empty one sorts lowest.
        const QString leftGame = left.versions.isEmpty() ? QString() : left.versions.first().minecraft;
        const QString rightGame = right.versions.isEmpty() ? QString() : right.versions.first().minecraft;
        return Version(leftGame) < Version(rightGame);
    }
    case ByName:
        // Reversed too: a descending sort runs from A to Z.
        return StringUtils::compareNatural(left.name, right.name, Qt::CaseSensitive) > 0;
    }
    return false;
}

} // namespace Atl
