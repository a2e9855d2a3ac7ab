#pragma once

#include <QAbstractListModel>

// The Java installations found on this machine, one row each. Detection and checking come
// with the Java runtimes themselves; until then the list holds none.
class JavaInstallList : public QAbstractListModel {
    Q_OBJECT

public:
    explicit JavaInstallList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
