#pragma once

#include "modplatform/ftb/FTBPackManifest.h"
#include "ui/pages/modplatform/PackFilterModel.h"

namespace Ftb {

// The FTB catalogue as the page lists it: packs whose name holds the search text (any case),
// sorted by plays, installs or name. The comparisons are written for the view's descending
// sort of column 0, so the most played pack, or the first name, comes first.
class FilterModel : public PackFilterModel<FTB::Modpack> {
    Q_OBJECT

public:
    enum Sorting { ByPlays = 0, ByInstalls = 1, ByName = 2 };

    explicit FilterModel(QObject *parent = nullptr);

    // The sort choices by translated label, in label order.
    QMap<QString, Sorting> sortings() const { return sortingsAs<Sorting>(); }
    Sorting currentSorting() const { return Sorting(currentSortingValue()); }
    // The label of the sort in force.
    QString currentSortingLabel() const { return translateCurrentSorting(); }
    // A label that is not one of sortings() sorts by plays.
    void setSorting(const QString &label) { setSortingValue(sortingOf(label, ByPlays)); }
    void setSearchText(const QString &text) { setSearchTerm(text); }

protected:
    bool matches(const FTB::Modpack &pack, const QString &term) const override;
    bool packLessThan(const FTB::Modpack &left, const FTB::Modpack &right) const override;
};

} // namespace Ftb
