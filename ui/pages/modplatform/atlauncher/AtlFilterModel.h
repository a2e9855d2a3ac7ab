#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

namespace Atl {

// Hides the ATLauncher packs that do not match the search text ("#<id>" names one pack by its
// id, other text is looked for in the names) and sorts by one of three orders.
class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum Sorting { ByPopularity = 0, ByGameVersion = 1, ByName = 2 };

    explicit FilterModel(QObject *parent = nullptr);

    // Label → order, in label order.
    const QMap<QString, Sorting> &getAvailableSortings() const { return m_sortings; }
    QString translateCurrentSorting() const;
    void setSorting(Sorting sorting);
    Sorting getCurrentSorting() const { return m_currentSorting; }
    void setSearchTerm(const QString &term);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QMap<QString, Sorting> m_sortings;
    Sorting m_currentSorting = ByPopularity;
    QString m_searchTerm;
};

} // namespace Atl
