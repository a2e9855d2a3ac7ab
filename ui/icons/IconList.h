#pragma once

#include <QAbstractListModel>

// The icons instances can wear, one row each. The built-in icon folders, the icons folder and
// importing come with the icons themselves; until then the list holds none.
class IconList : public QAbstractListModel {
    Q_OBJECT

public:
    IconList();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
