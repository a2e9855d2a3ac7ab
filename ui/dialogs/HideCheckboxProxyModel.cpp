/*
 * Returns no check state, so views draw no box; other roles pass through.
 */
#include "ui/dialogs/HideCheckboxProxyModel.h"

QVariant HideCheckboxProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::CheckStateRole)
        return {};
    return QIdentityProxyModel::data(index, role);
}
