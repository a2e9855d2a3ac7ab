#include "ui/pages/instance/WorldListProxyModel.h"

#include "minecraft/world/WorldList.h"

#include <QIcon>

WorldListProxyModel::WorldListProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // The list's user role holds what its columns sort by: the size in bytes, the rest as shown.
    setSortRole(Qt::UserRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

QVariant WorldListProxyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole || index.column() != WorldList::NameColumn)
        return QSortFilterProxyModel::data(index, role);
    const QString iconPath = QSortFilterProxyModel::data(index, WorldList::IconPathRole).toString();
    if (!iconPath.isNull())
        return QIcon(iconPath);
    return QIcon::fromTheme(QStringLiteral("unknown_server"));
}
