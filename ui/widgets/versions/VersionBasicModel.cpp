/*
 * Redirects two roles to the source's VersionIdRole and blanks the others, while the identity
 * proxy passes rows through unchanged.
 */
#include "ui/widgets/versions/VersionBasicModel.h"

#include "meta/BaseVersionList.h"

VersionBasicModel::VersionBasicModel(QObject *parent) : QIdentityProxyModel(parent) {}

QVariant VersionBasicModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return {};
    return QIdentityProxyModel::data(index, BaseVersionList::VersionIdRole);
}
