#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

namespace FTBImportAPP {

// The FTB app's instances as the page lists them: those whose name holds the search term (any
// case), sorted by game version or name. The comparisons are written for the view's descending
// sort of column 0: the highest game version, or the first name, comes first.
class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum Sorting { ByName = 0, ByGameVersion = 1 };

    explicit FilterModel(QObject *parent = nullptr);

    // The sort choices by translated label, in label order.
    const QMap<QString, Sorting> &getAvailableSortings() const { return m_sortings; }
    QString translateCurrentSorting() const { return m_sortings.key(m_currentSorting); }
    void setSorting(Sorting sorting);
    void setSearchTerm(const QString &term);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QMap<QString, Sorting> m_sortings;
    Sorting m_currentSorting = ByGameVersion;
    QString m_searchTerm;
};

} // namespace FTBImportAPP
