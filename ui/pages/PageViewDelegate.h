#pragma once

#include <QStyledItemDelegate>

// The side list's rows, at least 32 pixels high so the 24-pixel icons have room.
class PageViewDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
