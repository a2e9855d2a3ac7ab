#include "minecraft/auth/AccountList.h"

AccountList::AccountList(QObject *parent) : QAbstractListModel(parent) {}

int AccountList::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant AccountList::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return {};
}
