#include "ui/icons/IconList.h"

IconList::IconList(const QStringList &builtinFolders, const QString &folder, QObject *parent)
    : QAbstractListModel(parent), m_builtinFolders(builtinFolders), m_folder(folder)
{
}

int IconList::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant IconList::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return {};
}

void IconList::directoryChanged(const QString &folder)
{
    m_folder = folder;
}
