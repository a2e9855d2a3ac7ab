#pragma once

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QStyledItemDelegate>

// Draws several icons side by side in a cell's decoration place. The model gives them as a
// QList<MultiDecorationItemDelegate::Icon> under Qt::DecorationRole.
class MultiDecorationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Icon {
        QIcon icon;
        QSize size; // asked-for size; its width is also the icon's horizontal slot
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

Q_DECLARE_METATYPE(MultiDecorationItemDelegate::Icon)
