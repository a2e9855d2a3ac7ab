/*
 * Wraps layout items into rows. One routine, arrange, does both the measuring for heightForWidth
 * and the placing for setGeometry, so the height promised to the parent layout matches the rows
 * that are drawn. The layout owns its items until takeAt hands one to the caller.
 */
#include "ui/widgets/FlowLayout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // Wide enough for the widest item alone in a row; the height that wrapping adds is reported by
    // heightForWidth.
    QSize least;
    for (const QLayoutItem *item : m_items)
        least = least.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return least + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All in one row.
    QSize hint;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        hint = QSize(hint.width() + (hint.isEmpty() ? 0 : gap()) + size.width(), qMax(hint.height(), size.height()));
    }
    const QMargins margins = contentsMargins();
    return hint.expandedTo(QSize(0, 0)) + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    // Three items of 40 by 20 in a width of 110, with margins of 5 and a gap of 6: the third would
    // end at 137, past 105, so it starts a row at y = 31, and the result is 31 + 20 + 5 = 56.
    const QRect room = rect.marginsRemoved(contentsMargins());
    int x = room.x();
    int y = room.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint().boundedTo(QSize(qMax(room.width(), item->minimumSize().width()), QWIDGETSIZE_MAX));
        // The first item of a row never wraps, however wide. QRect::right() is one less than the
        // real edge, hence the + 1.
        if (x > room.x() && x + size.width() > room.right() + 1) {
            x = room.x();
            y += rowHeight + gap();
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap();
        rowHeight = qMax(rowHeight, size.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

int FlowLayout::gap() const
{
    if (spacing() >= 0)
        return spacing();
    // A style may answer -1 for this metric, which counts as no gap.
    const QWidget *widget = parentWidget();
    return widget ? qMax(0, widget->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing)) : 0;
}
