#include "minecraft/instances/InstanceList.h"

InstanceList::InstanceList(QObject *parent) : QAbstractListModel(parent) {}

int InstanceList::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant InstanceList::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return {};
}
