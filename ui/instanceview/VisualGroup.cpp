/*
 * Lays out one group of the instance view as rows of cells and draws its title band. The layout
 * step fills the rows with items, sizes, heights and tops; the body height and the cell lookup
 * then read that result, so they are only as current as the last layoutRows call. The title height
 * is measured with the same bold font that the header is painted in.
 */
#include "ui/instanceview/VisualGroup.h"

#include "ui/instanceview/InstanceView.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

namespace {

// The gap between two rows of cells.
constexpr int rowGap = 5;

QFont boldApplicationFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

} // namespace

int VisualGroup::titleHeight()
{
    return QFontMetrics(boldApplicationFont()).height() + 12;
}

int VisualGroup::bodyHeight() const
{
    if (collapsed || rows.isEmpty())
        return 0;
    return rows.constLast().rowTop + rows.constLast().rowHeight;
}

// Reads the column count from the view on each call. With 3 columns, 7 items give ceil(7 / 3) = 3
// rows holding 3, 3 and 1; an empty list still gives one row, of height 0.
void VisualGroup::layoutRows(const QList<QModelIndex> &items, const QList<QSize> &sizes)
{
    Q_ASSERT(items.size() == sizes.size());
    const int columns = view->columnsPerRow();
    // Before the first resize the column count is unknown (-1) and a too narrow view has none:
    // everything then stays in one row.
    const int rowCount = columns > 0 ? std::max(1, int(std::ceil(double(items.size()) / columns))) : 1;
    rows = QList<GroupRow>(rowCount);

    int position = 0;
    int row = 0;
    int tallest = 0;
    int top = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A full row is closed only when another item follows, so 6 items in 3 columns open no
        // empty third row. With a tallest cell of 80 in the first row, the second starts at 85.
        if (position == columns) {
            rows[row].rowHeight = tallest;
            rows[row].rowTop = top;
            row = std::min(row + 1, rowCount - 1);
            top += tallest + rowGap;
            position = 0;
            tallest = 0;
        }
        tallest = std::max(tallest, sizes.at(i).height());
        rows[row].items.append(items.at(i));
        rows[row].sizes.append(sizes.at(i));
        ++position;
    }
    rows[row].rowHeight = tallest;
    rows[row].rowTop = top;
}

QPair<int, int> VisualGroup::cellOf(const QModelIndex &index) const
{
    for (int row = 0; row < rows.size(); ++row) {
        const qsizetype column = rows.at(row).items.indexOf(index);
        if (column >= 0)
            return {int(column), row};
    }
    qWarning() << "Item" << index.row() << index.data(Qt::DisplayRole).toString() << "not found in visual group"
               << text;
    return {0, 0};
}

void VisualGroup::paintHeader(QPainter *painter, const QStyleOptionViewItem &option) const
{
    QRect area = option.rect;
    area.setTop(area.top() + 7);
    const QFont font = boldApplicationFont();
    painter->setFont(font);
    QColor colour = option.palette.text().color();
    colour.setAlphaF(0.6f);
    QPen pen(colour, 2);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);

    const int fontHeight = QFontMetrics(font).height();
    // With a font height of 16 the chevron is centred at x = 15 and the label starts at 30. The
    // chevron points right when collapsed and down when open.
    const int chevronX = fontHeight / 2 + 7;
    const int centreY = area.top() + fontHeight / 2;
    if (collapsed) {
        const QPoint points[] = {{chevronX - 3, centreY - 6}, {chevronX + 3, centreY}, {chevronX - 3, centreY + 6}};
        painter->drawPolyline(points, 3);
    } else {
        const QPoint points[] = {{chevronX - 6, centreY - 3}, {chevronX, centreY + 3}, {chevronX + 6, centreY - 3}};
        painter->drawPolyline(points, 3);
    }

    const QString label = text.isEmpty() ? tr("Ungrouped") : text;
    QRect labelArea = area;
    labelArea.setLeft(2 * chevronX);
    labelArea.setHeight(fontHeight);
    labelArea.setRight(area.right() - 7);
    constexpr int labelFlags = Qt::AlignLeft | Qt::AlignVCenter;
    painter->drawText(labelArea, labelFlags, label);

    colour.setAlphaF(0.05f);
    pen.setColor(colour);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int labelWidth = painter->boundingRect(labelArea, labelFlags, label).width();
    // With the same font, a left edge of 0 and a label 100 wide, the line starts at 136, just past
    // the label's end at 130.
    painter->drawLine(labelWidth + area.left() + fontHeight + 20, centreY + 1, area.right() - 3, centreY + 1);
}
