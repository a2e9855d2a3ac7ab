#pragma once

#include <QAbstractListModel>

// The accounts the user signed in with, one row each. Reading and writing "accounts.json",
// the default account and the background refresh come with the accounts themselves; until
// then the list holds no account.
class AccountList : public QAbstractListModel {
    Q_OBJECT

public:
    explicit AccountList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
