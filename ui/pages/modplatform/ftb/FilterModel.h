#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

namespace Ftb {

// The FTB catalogue as the page lists it: packs whose name holds the search text (any case),
// sorted by plays, installs or name. The comparisons are written for the view's descending
// sort of column 0, so the most played pack, or the first name, comes first.
class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum Sorting { ByPlays = 0, ByInstalls = 1, ByName = 2 };

    explicit FilterModel(QObject *parent = nullptr);

    // The sort choices by translated label, in label order.
    const QMap<QString, Sorting> &sortings() const { return m_sortings; }
    Sorting currentSorting() const { return m_currentSorting; }
    // The label of the sort in force.
    QString currentSortingLabel() const { return m_sortings.key(m_currentSorting); }
    // A label that is not one of sortings() sorts by plays.
    void setSorting(const QString &label);
    void setSearchText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QMap<QString, Sorting> m_sortings;
    Sorting m_currentSorting = ByPlays;
    QString m_searchText;
};

} // namespace Ftb
