#pragma once

#include <QSortFilterProxyModel>

// The worlds page's view of a WorldList: sorted by the list's sort values, names ignoring
// case, and with each world's icon (or a placeholder) in the name column.
class WorldListProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit WorldListProxyModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
