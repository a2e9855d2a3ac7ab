#pragma once

#include "ui/instanceview/InstanceView.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <utility>

// Cells of a fixed width and a height taken from the item (80 unless the item says otherwise),
// so that the expected geometry can be written down.
class FixedSizeDelegate : public QStyledItemDelegate {
public:
    static constexpr int HeightRole = Qt::UserRole + 7;

    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QVariant height = index.data(HeightRole);
        return {100, height.isValid() ? height.toInt() : 80};
    }
};

// Rows of (name, group) in model order, each name also the instance id.
inline void fillModel(QStandardItemModel &model, const QList<std::pair<QString, QString>> &rows)
{
    model.clear();
    for (const auto &[name, group] : rows) {
        auto *item = new QStandardItem(name);
        item->setData(group, InstanceView::GroupNameRole);
        model.appendRow(item);
    }
}

inline int rowNamed(const QStandardItemModel &model, const QString &name)
{
    const QList<QStandardItem *> found = model.findItems(name);
    return found.isEmpty() ? -1 : found.first()->row();
}
