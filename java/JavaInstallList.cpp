#include "java/JavaInstallList.h"

JavaInstallList::JavaInstallList(QObject *parent) : QAbstractListModel(parent) {}

int JavaInstallList::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant JavaInstallList::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return {};
}
