/*
 * Draws a search result row by hand from the model's roles and turns clicks on its check box into
 * a signal. paint works from left to right: the check box and the icon each move the left edge of
 * the remaining rectangle, and title and description share what is left. paint and editorEvent
 * both fill a copy of the option with initStyleOption and pass it to checkboxRect, so the box is
 * clicked exactly where it is drawn. The delegate keeps no state and does not write to the model:
 * changing the check state is left to whoever receives checkboxClicked.
 */
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

ProjectItemDelegate::ProjectItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QStyle *ProjectItemDelegate::styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The option must have been through initStyleOption, since the check state is read from it. The
// style gives only the size; the place is 5 pixels from the row's left edge and centred in its
// height: in a row 48 high, a box of 16 starts 24 - 8 = 16 below the top.
QRect ProjectItemDelegate::checkboxRect(const QStyleOptionViewItem &option, QStyle *style)
{
    QStyleOptionViewItem box(option);
    box.state = (option.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off) |
                (option.state & ~QStyle::State_HasFocus);
    const QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, option.widget).size();
    const QRect &row = option.rect;
    return QRect(QPoint(row.left() + 5, row.top() + row.height() / 2 - size.height() / 2), size);
}

// Breaks the layout's text at the given width and places each line below the one before. A line of
// no length ends the loop as an invalid one does, so empty text gives an empty list and a height
// of 0.
QList<QPair<qreal, QString>> ProjectItemDelegate::layoutTextLines(QTextLayout &layout, int width, qreal *height)
{
    QList<QPair<qreal, QString>> lines;
    qreal total = 0;
    const QString text = layout.text();
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid() || line.textLength() == 0)
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, total));
        total += line.height();
        lines.append({line.naturalTextWidth(), text.mid(line.textStart(), line.textLength())});
    }
    layout.endLayout();
    if (height)
        *height = total;
    return lines;
}

void ProjectItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);

    const bool installed = index.data(InstalledRole).toBool();
    const bool ticked = opt.checkState == Qt::Checked;
    const bool selected = option.state & QStyle::State_Selected;
    QStyle *style = styleOf(opt);
    const bool windowsStyle = style->objectName().startsWith(QLatin1String("windows"));
    QRect rect = opt.rect;

    // Styles whose name starts with "windows" get no panel; their selection is the plain highlight
    // fill below.
    if (!windowsStyle)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    if (selected) {
        if (windowsStyle)
            painter->fillRect(rect, opt.palette.highlight());
        painter->setPen(opt.palette.highlightedText().color());
    }

    const bool hasCheckbox = opt.features & QStyleOptionViewItem::HasCheckIndicator;
    if (hasCheckbox) {
        QStyleOptionViewItem box(opt);
        box.rect = checkboxRect(opt, style);
        box.state = (ticked ? QStyle::State_On : QStyle::State_Off) | (opt.state & ~QStyle::State_HasFocus);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
        rect.setLeft(box.rect.right());
    }

    // Installed rows the user did not pick fade, so the choice stands out.
    if (!selected && !ticked && installed)
        painter->setOpacity(0.4);

    // Without an icon the text starts one row height in, just as beside a square icon: in a row 64
    // high, an icon of 48 has a margin of 8, and 8 + 48 + 8 = 64.
    int iconWidth = rect.height();
    int margin = 0;
    if (!opt.icon.isNull()) {
        iconWidth = opt.decorationSize.width();
        const int iconHeight = opt.decorationSize.height();
        margin = (rect.height() - iconHeight) / 2;
        // Taken before the shift below, so with a check box only the text moves by half a margin,
        // not the icon.
        const QPoint iconAt(rect.left() + margin, rect.top() + margin);
        if (hasCheckbox)
            rect.translate(margin / 2, 0);
        if (iconWidth > 0 && iconHeight > 0)
            opt.icon.paint(painter, QRect(iconAt, QSize(iconWidth, iconHeight)), Qt::AlignCenter, QIcon::Normal);
    }

    const int textWidth = rect.width() - 2 * margin - iconWidth;
    rect = QRect(rect.left() + 2 * margin + iconWidth, rect.top(), textWidth, rect.height());

    QString title = index.data(TitleRole).toString();
    if (installed)
        title = tr("%1 [installed]").arg(title);
    QFont titleFont = opt.font;
    titleFont.setBold(ticked);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter->save();
    painter->setFont(titleFont);
    painter->drawText(rect.left(), rect.top() + titleHeight, title);
    painter->restore();

    // Line breaks and runs of spaces collapse, so the width alone decides where lines end.
    const QString description = index.data(DescriptionRole).toString().simplified();
    QTextLayout layout(description, opt.font);
    const auto lines = layoutTextLines(layout, textWidth);
    if (!lines.isEmpty()) {
        const QFontMetrics metrics(opt.font);
        const int lineHeight = metrics.height();
        QString shown = lines.first().second;
        int lineCount = 1;
        if (lines.size() > 1) {
            // Two lines need more than two and a half line heights below the title. With a title
            // of 20 and lines of 16 the limit is 40: a row of 64 leaves 44 and gets two lines, a
            // row of 48 leaves 28 and gets one.
            if (rect.height() - titleHeight <= 2.5 * lineHeight) {
                shown = metrics.elidedText(shown, opt.textElideMode, int(lines.first().first));
            } else {
                lineCount = 2;
                // A line broken at a space still holds that space, so the joined words stay apart;
                // drawText wraps them again at the same width.
                shown += lines.size() == 2 ? lines.at(1).second
                                           : metrics.elidedText(lines.at(1).second, opt.textElideMode,
                                                                int(lines.at(1).first));
            }
        }
        // Centres the lines in the area below the title. In the row of 64 the middle is 20 + 22 =
        // 42 below the top, so two lines begin at 26 and a single one at 34.
        int y = rect.top() + titleHeight + (rect.height() - titleHeight) / 2;
        y -= lineCount == 1 ? lineHeight / 2 : lineHeight;
        painter->drawText(QRect(rect.left(), y, textWidth, lineCount * lineHeight), Qt::TextWordWrap, shown);
    }
    // Also takes back the selection's pen and the faded opacity, which would otherwise carry over
    // to the next row painted.
    painter->restore();
}

// The base class is not called, because it could toggle the check state in the model itself. A
// press or double click on the box counts as handled but emits nothing; the signal waits for the
// release.
bool ProjectItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    Q_UNUSED(model)
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator))
        return false;
    if (!checkboxRect(opt, styleOf(opt)).contains(mouse->position().toPoint()))
        return false;
    if (type == QEvent::MouseButtonRelease)
        emit checkboxClicked(index);
    return true;
}
