/*
 * Draws a cell's icons in two steps that must agree on widths. initStyleOption reserves one
 * decoration space as wide as all slots and gaps together; paint lets the base class draw the
 * cell, then fills that space icon by icon. Both read the same list and gap.
 */
#include "ui/widgets/views/MultiDecorationItemDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {

int multiDecorationGap(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    return 2 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 2;
}

QList<MultiDecorationItemDelegate::Icon> multiDecorationIcons(const QModelIndex &index)
{
    // Data of another type yields an empty list, so such a cell gets no icons.
    return index.data(Qt::DecorationRole).value<QList<MultiDecorationItemDelegate::Icon>>();
}

} // namespace

void MultiDecorationItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int gap = multiDecorationGap(*option);
    const auto icons = multiDecorationIcons(index);
    if (icons.isEmpty()) {
        // Otherwise an empty list could still leave a blank decoration space.
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        return;
    }
    // With a gap of 6, two icons 16 wide reserve 16 + 6 + 16 = 38.
    int total = 0;
    for (const Icon &icon : icons)
        total += (total == 0 ? 0 : gap) + icon.size.width();
    // A height of 1 keeps the icons from raising the row.
    option->decorationSize = QSize(total, 1);
}

void MultiDecorationItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // Goes first, or the cell's background would cover the icons.
    QStyledItemDelegate::paint(painter, option, index);
    const int gap = multiDecorationGap(option);
    const QIcon::Mode mode = option.state.testFlag(QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
    const QIcon::State state = option.state.testFlag(QStyle::State_Open) ? QIcon::On : QIcon::Off;
    int end = 0;
    for (const Icon &icon : multiDecorationIcons(index)) {
        const int start = end == 0 ? 0 : end + gap;
        const QSize actual = icon.icon.actualSize(icon.size, mode, state);
        const QRect rect(option.rect.left() + start, option.rect.top() + (option.rect.height() - actual.height()) / 2,
                         actual.width(), actual.height());
        icon.icon.paint(painter, rect, Qt::AlignLeft | Qt::AlignTop, mode, state);
        // Advances by the asked-for width, so a smaller actual icon does not shift the next ones.
        end = start + icon.size.width();
    }
}
