#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

namespace LegacyFTB {

// Hides the packs that do not match the search text ("#<code>": the private pack of that code;
// any other text: part of the name) and sorts by name or by game version, written for the
// views' descending order: the newest game version, or the first name, comes first.
class FilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum Sorting { ByName = 0, ByGameVersion = 1 };

    explicit FilterModel(QObject *parent);

    // Translated label to sorting, in label order.
    const QMap<QString, Sorting> &getAvailableSortings() const { return m_sortings; }
    QString translateCurrentSorting() const;
    Sorting currentSorting() const { return m_currentSorting; }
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

} // namespace LegacyFTB
