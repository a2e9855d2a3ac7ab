/*
 * Raises a row's height to 32 where the base hint is lower.
 */
#include "ui/pages/PageViewDelegate.h"

QSize PageViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), 32));
    return size;
}
