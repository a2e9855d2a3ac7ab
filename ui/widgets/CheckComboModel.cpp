/*
 * Keeps the checked state apart from the source, as a list of display texts. Reading a check looks
 * the row's text up in that list, and writing one adds or removes the text and then signals the
 * change. Writes in other roles go through to the source.
 */
#include "ui/widgets/CheckComboModel.h"

CheckComboModel::CheckComboModel(QObject *parent) : QIdentityProxyModel(parent) {}

Qt::ItemFlags CheckComboModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QIdentityProxyModel::flags(index);
    return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable;
}

QVariant CheckComboModel::data(const QModelIndex &index, int role) const
{
    // Only the text and the check show in the popup: the source's icons and tips stay out.
    switch (role) {
    case Qt::DisplayRole:
        return QIdentityProxyModel::data(index, role);
    case Qt::CheckStateRole:
        return m_checked.contains(index.data(Qt::DisplayRole).toString()) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool CheckComboModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);

    const QString text = index.data(Qt::DisplayRole).toString();
    // Any value but Checked unchecks. Checking B, then A gives [B, A]; unchecking B and checking
    // it again gives [A, B].
    if (value.toInt() == Qt::Checked) {
        if (!m_checked.contains(text))
            m_checked.append(text);
    } else {
        m_checked.removeAll(text);
    }
    emit dataChanged(index, index);
    emit checkStateChanged();
    return true;
}
