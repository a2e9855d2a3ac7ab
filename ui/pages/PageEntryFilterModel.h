#pragma once

#include <QSortFilterProxyModel>

// Hides the pages that do not want to be listed (BasePage::shouldDisplay).
class PageEntryFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
