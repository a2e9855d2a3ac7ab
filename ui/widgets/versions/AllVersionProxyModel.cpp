/*
 * Puts one fixed row in front of another model's rows and passes the rest on shifted by one.
 * setSourceModel() turns the source's structural signals into paired begin and end resets, so the
 * row arithmetic in data() and flags() need not follow single moves. Without a source the fixed
 * row stands alone.
 */
#include "ui/widgets/versions/AllVersionProxyModel.h"

AllVersionProxyModel::AllVersionProxyModel(QObject *parent) : QAbstractListModel(parent) {}

void AllVersionProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Without this the previous source would go on resetting this model after the swap.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        const auto begin = [this] { beginResetModel(); };
        const auto end = [this] { endResetModel(); };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::rowsInserted, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::rowsRemoved, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
        connect(source, &QAbstractItemModel::rowsMoved, this, end);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(source, &QAbstractItemModel::layoutChanged, this, end);
        // Value changes leave the row count alone and are passed on without a reset, so views keep
        // their selection. Source rows 2 to 4 become rows 3 to 5 here; a change that starts right
        // of the first column shows nowhere in this list.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    if (topLeft.column() > 0)
                        return;
                    emit dataChanged(index(topLeft.row() + 1), index(bottomRight.row() + 1), roles);
                });
    }
    endResetModel();
}

int AllVersionProxyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return 1 + (m_source ? m_source->rowCount() : 0);
}

QVariant AllVersionProxyModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Row 0 has no counterpart in the source and is answered before the subtraction, which would
    // give row -1.
    if (index.row() == 0) {
        if (role == Qt::DisplayRole)
            return tr("All Versions");
        if (role == Qt::UserRole)
            return QStringLiteral("all");
        return {};
    }
    return m_source ? m_source->index(index.row() - 1, 0).data(role) : QVariant();
}

Qt::ItemFlags AllVersionProxyModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    if (index.row() == 0 || !m_source)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return m_source->flags(m_source->index(index.row() - 1, 0));
}
