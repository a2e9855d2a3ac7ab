/*
 * Tells which legacy FTB packs a search leaves visible and which of two comes first, by game
 * version or by name.
 */
#include "ui/pages/modplatform/legacy_ftb/FilterModel.h"

#include "core/text/StringUtils.h"
#include "core/text/Version.h"

#include <QDebug>

namespace LegacyFTB {

FilterModel::FilterModel(QObject *parent) : PackFilterModel(ByGameVersion, parent)
{
    addSorting(tr("Sort by Name"), ByName);
    addSorting(tr("Sort by Game Version"), ByGameVersion);
}

bool FilterModel::matches(const Modpack &pack, const QString &term) const
{
    // "#abc" finds only packs whose code is exactly "abc", case included; a lone "#" finds the
    // packs without a code.
    if (term.startsWith(QLatin1Char('#')))
        return pack.packCode == term.mid(1);
    return pack.name.contains(term, Qt::CaseInsensitive);
}

bool FilterModel::packLessThan(const Modpack &left, const Modpack &right) const
{
    switch (currentSorting()) {
    case ByGameVersion:
        return Version(left.mcVersion) < Version(right.mcVersion);
    case ByName:
        return StringUtils::compareNatural(left.name, right.name, Qt::CaseSensitive) > 0;
    }
    qWarning() << "Invalid sorting set!";
    // False in both directions makes any two packs count as equal.
    return false;
}

} // namespace LegacyFTB
