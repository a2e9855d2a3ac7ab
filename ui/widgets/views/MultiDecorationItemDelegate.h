#pragma once

#include "minecraft/resources/ResourceFolderModel.h"

#include <QList>
#include <QStyledItemDelegate>

// Draws several icons side by side in a cell's decoration place. The model gives them as a
// QList<MultiDecorationItemDelegate::Icon> under Qt::DecorationRole: the resource folder
// models' row icons, one type on both sides, so what the model sends is what is drawn.
class MultiDecorationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The asked-for size's width is also the icon's horizontal slot.
    using Icon = ResourceFolderModel::RowIcon;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
