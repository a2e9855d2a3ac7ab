#pragma once

#include "modplatform/atlauncher/IndexedPack.h"
#include "ui/pages/modplatform/PackFilterModel.h"

namespace Atl {

// Hides the ATLauncher packs that do not match the search text ("#<id>" names one pack by its
// id, other text is looked for in the names) and sorts by one of three orders.
class FilterModel : public PackFilterModel<ATLauncher::IndexedPack> {
    Q_OBJECT

public:
    enum Sorting { ByPopularity = 0, ByGameVersion = 1, ByName = 2 };

    explicit FilterModel(QObject *parent = nullptr);

    // Label → order, in label order.
    QMap<QString, Sorting> getAvailableSortings() const { return sortingsAs<Sorting>(); }
    void setSorting(Sorting sorting) { setSortingValue(sorting); }
    Sorting getCurrentSorting() const { return Sorting(currentSortingValue()); }

protected:
    bool matches(const ATLauncher::IndexedPack &pack, const QString &term) const override;
    bool packLessThan(const ATLauncher::IndexedPack &left,
                      const ATLauncher::IndexedPack &right) const override;
};

} // namespace Atl
