/*
 * Paints the viewport in layers: the cat at the back, then the group headers, then the cells, or
 * the welcome text when the model has no rows. Positions come from the last relayout, and the
 * exposed area is moved into layout coordinates to decide which groups and rows to skip. The
 * delegate draws each cell from a style option that is reused and reset per item.
 */
#include "ui/instanceview/InstanceView.h"

#include "ui/themes/cats/CatPainter.h"
#include "ui/widgets/EmptyNote.h"

#include <QPaintEvent>
#include <QPainter>
void InstanceView::paintEvent(QPaintEvent *event)
{
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    if (m_catPainter)
        m_catPainter->drawInto(&painter, viewport()->rect());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (model() && model()->rowCount() > 0)
        paintItems(painter, option, event->rect());
    else
        paintWelcome(painter, event->region());
}

// Only what the exposed area shows is drawn: with thousands of instances a frame costs what is
// on screen.
void InstanceView::paintItems(QPainter &painter, QStyleOptionViewItem &option, const QRect &exposed)
{
    const QRect exposedLayout = exposed.translated(offset());
    const int titleHeight = VisualGroup::titleHeight();
    const auto shown = [&exposedLayout](int top, int height) {
        return top <= exposedLayout.bottom() && top + height > exposedLayout.top();
    };

    for (const VisualGroup *group : m_groups) {
        const int height = titleHeight + group->bodyHeight();
        if (!shown(group->verticalPosition, height))
            continue;
        QRect rect;
        // The top is set before the height, because setHeight moves the bottom edge relative to
        // it.
        rect.setTop(group->verticalPosition - verticalOffset());
        rect.setHeight(height);
        rect.setLeft(m_leftMargin);
        rect.setRight(viewport()->width() - m_rightMargin);
        option.rect = rect;
        painter.save();
        group->paintHeader(&painter, option);
        painter.restore();
    }

    const QModelIndex current = currentIndex();
    const QItemSelectionModel *selection = selectionModel();
    // The option starts with the state of the view as a whole; selection and focus are decided for
    // each cell.
    const QStyle::State baseState = option.state & ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option.features |= QStyleOptionViewItem::WrapText;
    for (const VisualGroup *group : m_groups) {
        if (group->collapsed || !shown(group->verticalPosition, titleHeight + group->bodyHeight()))
            continue;
        for (const GroupRow &row : group->rows) {
            // Must match the top computed in fillLayoutCache, or rows would be skipped while still
            // visible.
            const int rowTop = group->verticalPosition + titleHeight + row.rowTop + itemTopGap;
            if (!shown(rowTop, row.rowHeight))
                continue;
            for (const QModelIndex &index : row.items) {
                option.rect = visualRect(index);
                // Starts afresh for each item, so a disabled one does not leave the next without
                // State_Enabled.
                option.state = baseState;
                const Qt::ItemFlags flags = index.flags();
                if (flags.testFlag(Qt::ItemIsSelectable) && selection && selection->isSelected(index))
                    option.state |= QStyle::State_Selected;
                // The focus frame shows where the keys act, so only while they act on the grid.
                if (index == current && hasFocus())
                    option.state |= QStyle::State_HasFocus;
                if (!flags.testFlag(Qt::ItemIsEnabled))
                    option.state &= ~QStyle::State_Enabled;
                itemDelegateForIndex(index)->paint(&painter, option, index);
            }
        }
    }
}

void InstanceView::paintWelcome(QPainter &painter, const QRegion &exposed)
{
    EmptyNote::paint(painter, *viewport(),
                     tr("Welcome!") + QLatin1Char('\n') + tr("Click \"New Instance\" to get started."), exposed);
}
