#pragma once

#include "modplatform/legacy_ftb/Modpack.h"
#include "ui/pages/modplatform/PackFilterModel.h"

namespace LegacyFTB {

// Hides the packs that do not match the search text ("#<code>": the private pack of that code;
// any other text: part of the name) and sorts by name or by game version, written for the
// views' descending order: the newest game version, or the first name, comes first.
class FilterModel : public PackFilterModel<Modpack> {
    Q_OBJECT

public:
    enum Sorting { ByName = 0, ByGameVersion = 1 };

    explicit FilterModel(QObject *parent);

    // Translated label to sorting, in label order.
    QMap<QString, Sorting> getAvailableSortings() const { return sortingsAs<Sorting>(); }
    Sorting currentSorting() const { return Sorting(currentSortingValue()); }
    void setSorting(Sorting sorting) { setSortingValue(sorting); }

protected:
    bool matches(const Modpack &pack, const QString &term) const override;
    bool packLessThan(const Modpack &left, const Modpack &right) const override;
};

} // namespace LegacyFTB
