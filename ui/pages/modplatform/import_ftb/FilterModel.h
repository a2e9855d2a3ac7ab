#pragma once

#include "modplatform/import_ftb/Modpack.h"
#include "ui/pages/modplatform/PackFilterModel.h"

namespace FTBImportAPP {

// The FTB app's instances as the page lists them: those whose name holds the search term (any
// case), sorted by game version or name. The comparisons are written for the view's descending
// sort of column 0: the highest game version, or the first name, comes first.
class FilterModel : public PackFilterModel<Modpack> {
    Q_OBJECT

public:
    enum Sorting { ByName = 0, ByGameVersion = 1 };

    explicit FilterModel(QObject *parent = nullptr);

    // The sort choices by translated label, in label order.
    QMap<QString, Sorting> getAvailableSortings() const { return sortingsAs<Sorting>(); }
    void setSorting(Sorting sorting) { setSortingValue(sorting); }

protected:
    bool matches(const Modpack &pack, const QString &term) const override;
    bool packLessThan(const Modpack &left, const Modpack &right) const override;
};

} // namespace FTBImportAPP
