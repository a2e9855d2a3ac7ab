#pragma once

#include <QAbstractListModel>

// Every instance the launcher knows, one row each. Discovery in the instance folders, groups,
// trash and staging come with the instances themselves; until then the list holds none.
class InstanceList : public QAbstractListModel {
    Q_OBJECT

public:
    explicit InstanceList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
