/*
 * Replaces the shared record of an existing row, refusing a stale index or a value that cannot
 * become a record pointer.
 */
#include "ui/pages/modplatform/PackListModel.h"

bool PackListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Q_UNUSED(role)
    const int row = index.row();
    if (!index.isValid() || row >= m_modpacks.size() || !value.canConvert<ModPlatform::IndexedPack::Ptr>())
        return false;
    m_modpacks[row] = value.value<ModPlatform::IndexedPack::Ptr>();
    return true;
}
