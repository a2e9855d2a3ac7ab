/*
 * Turns mouse and drag events on the grid into selection, header toggles, activation and moves
 * between groups. A press records the item, the group and the point it hit; moves, the release and
 * a double click are then judged against that record. The view's state carries the gesture from
 * one handler to the next: expanding or collapsing while a header is held, dragging once a drag is
 * armed, drag-selecting while the pointer picks items. Handlers that hit-test run a pending
 * relayout first, since they look up positions the last relayout stored.
 */
#include "ui/instanceview/InstanceView.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

namespace {

const QString instanceIdMimeType = QStringLiteral("application/x-instanceid");

bool itemEnabled(const QModelIndex &index)
{
    return index.flags().testFlag(Qt::ItemIsEnabled);
}

} // namespace
void InstanceView::mousePressEvent(QMouseEvent *event)
{
    executeDelayedItemsLayout();
    const QPoint visual = event->position().toPoint();
    const QModelIndex index = indexAt(visual);
    // A persistent index follows its row when the model changes before the release, and turns
    // invalid if the row goes.
    m_pressIndex = index;
    // Read before the selection changes below; the release hands it to the style.
    m_pressWasSelected = selectionModel() && selectionModel()->isSelected(index);
    // Kept in layout coordinates so that scrolling during the gesture does not shift it: a press
    // at y 50 with the view scrolled by 200 is stored as 250.
    m_pressPosition = visual + offset();

    if (event->button() == Qt::LeftButton) {
        GroupHits hit;
        m_pressGroup = groupAt(m_pressPosition, hit);
        if (m_pressGroup && hit.testFlag(GroupHit::Toggle)) {
            // The state remembers what the release will do; the group's own flag stays as it is
            // until then.
            setState(m_pressGroup->collapsed ? ExpandingState : CollapsingState);
            event->accept();
            return;
        }
    }

    if (!selectionModel())
        return;
    if (index.isValid() && itemEnabled(index)) {
        if (index != currentIndex())
            m_cursor.forget();
        // QAbstractItemView can scroll a new current item into view while auto scroll is on, which
        // would pull the cell from under the pointer before the release.
        const bool autoScroll = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        setAutoScroll(autoScroll);
        setSelection(QRect(visual, QSize(1, 1)), QItemSelectionModel::ClearAndSelect);
        emit pressed(index);
    } else {
        // An invalid index adds nothing and Select clears nothing, so a press on empty space or on
        // a disabled item keeps the selection.
        selectionModel()->select(QModelIndex(), QItemSelectionModel::Select);
    }
}

void InstanceView::mouseMoveEvent(QMouseEvent *event)
{
    executeDelayedItemsLayout();
    const QPoint visual = event->position().toPoint();
    if (state() == ExpandingState || state() == CollapsingState)
        return;

    if (state() == DraggingState) {
        // The press point is turned back into viewport coordinates first. Pressed at (120, 300)
        // and now scrolled by 100, it is (120, 200); a pointer at (126, 205) is 6 + 5 = 11 away,
        // enough when the start distance is 10.
        if ((m_pressPosition - offset() - visual).manhattanLength() > QApplication::startDragDistance()) {
            // With no press item left, a release after the drag cannot count as a click.
            m_pressIndex = QPersistentModelIndex();
            startDrag(model()->supportedDragActions());
            setState(NoState);
            stopAutoScroll();
        }
        return;
    }

    // The first move after pressing an item only arms the drag; later moves measure the distance.
    if (m_pressIndex.isValid() && state() != DragSelectingState && event->buttons() != Qt::NoButton
        && selectionModel() && selectionModel()->hasSelection()) {
        setState(DraggingState);
        return;
    }

    if (event->buttons().testFlag(Qt::LeftButton) && selectionModel()) {
        setState(DragSelectingState);
        // The rectangle is one pixel at the pointer, so each move replaces the selection instead
        // of stretching it.
        setSelection(QRect(visual, QSize(1, 1)), QItemSelectionModel::ClearAndSelect);
        const QModelIndex index = indexAt(visual);
        if (index.isValid() && itemEnabled(index) && index != currentIndex())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

// A header toggles only when the button comes up over the group it went down on.
bool InstanceView::toggleGroupOnRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressGroup
        || (state() != ExpandingState && state() != CollapsingState))
        return false;
    GroupHits hit;
    VisualGroup *group = groupAt(event->position().toPoint() + offset(), hit);
    if (group != m_pressGroup)
        return false;
    const bool collapse = state() == CollapsingState;
    // The relayout below deletes this group and hands its collapsed flag to the new group of the
    // same name, so the name is copied and the flag is set beforehand.
    const QString name = group->text;
    group->collapsed = collapse;
    m_pressGroup = nullptr;
    setState(NoState);
    emit groupStateChanged(name, collapse);
    updateGeometries();
    viewport()->update();
    event->accept();
    return true;
}

void InstanceView::mouseReleaseEvent(QMouseEvent *event)
{
    executeDelayedItemsLayout();
    if (toggleGroupOnRelease(event))
        return;
    setState(NoState);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index != QModelIndex(m_pressIndex))
        return;
    if (event->button() == Qt::LeftButton)
        emit clicked(index);
    if (!itemEnabled(index))
        return;
    QStyleOptionViewItem option = viewItemOption();
    // The press has selected the item by now, so the style is told the state from before it.
    if (m_pressWasSelected)
        option.state |= QStyle::State_Selected;
    if (style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, &option, this))
        emit activated(index);
}

void InstanceView::mouseDoubleClickEvent(QMouseEvent *event)
{
    executeDelayedItemsLayout();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && itemEnabled(index) && index == QModelIndex(m_pressIndex)) {
        emit doubleClicked(index);
        const QStyleOptionViewItem option = viewItemOption();
        // Where the style activates on a single click the release does it, and emitting here too
        // would activate twice.
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, &option, this))
            emit activated(index);
        return;
    }
    // Anywhere else the second click is a press of its own: on a header it toggles again.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers(), QPointingDevice::primaryPointingDevice());
    mousePressEvent(&press);
}

// Drag and drop

QPixmap InstanceView::renderDragPixmap(const QModelIndexList &indexes, QRect *bounds) const
{
    QList<QPair<QRect, QModelIndex>> pairs;
    QRect united;
    for (const QModelIndex &index : indexes) {
        const QRect rect = layoutRect(index);
        // Selected items without a place, such as those in a collapsed group, are left out of the
        // picture.
        if (rect.isNull())
            continue;
        pairs.append({rect, index});
        united |= rect;
    }
    *bounds = united;
    if (united.isEmpty())
        return {};
    QPixmap pixmap(united.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionViewItem option = viewItemOption();
    option.state |= QStyle::State_Selected;
    for (const auto &[rect, index] : pairs) {
        // Cells keep their distances: with the union starting at (5, 40), a cell at (110, 40) is
        // painted at (105, 0).
        option.rect = rect.translated(-united.topLeft());
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    return pixmap;
}

void InstanceView::startDrag(Qt::DropActions supportedActions)
{
    executeDelayedItemsLayout();
    if (!model() || !selectionModel())
        return;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    QRect bounds;
    const QPixmap pixmap = renderDragPixmap(indexes, &bounds);
    // The drag system deletes the drag when it ends.
    auto *drag = new QDrag(this);
    drag->setPixmap(pixmap);
    drag->setMimeData(data);
    // Both points are in layout coordinates, so the picture starts exactly over the cells it
    // shows.
    drag->setHotSpot(m_pressPosition - bounds.topLeft());
    Qt::DropAction defaultAction = Qt::IgnoreAction;
    // A default action the model does not support stays IgnoreAction, which leaves the choice to
    // Qt.
    if (defaultDropAction() != Qt::IgnoreAction && supportedActions.testFlag(defaultDropAction()))
        defaultAction = defaultDropAction();
    drag->exec(supportedActions, defaultAction);
}

void InstanceView::dragEnterEvent(QDragEnterEvent *event)
{
    executeDelayedItemsLayout();
    viewport()->update();
    event->accept();
}

void InstanceView::dragMoveEvent(QDragMoveEvent *event)
{
    executeDelayedItemsLayout();
    viewport()->update();
    event->accept();
}

void InstanceView::dragLeaveEvent(QDragLeaveEvent *)
{
    viewport()->update();
}

void InstanceView::dropEvent(QDropEvent *event)
{
    // The source is the object the drag was created with, here the view itself; a drag from
    // another application has none.
    handleDrop(event, event->source() == this);
}

void InstanceView::handleDrop(QDropEvent *event, bool fromThisView)
{
    executeDelayedItemsLayout();
    stopAutoScroll();
    setState(NoState);
    if (fromThisView) {
        if (event->possibleActions().testFlag(Qt::MoveAction)) {
            GroupHits hit;
            // A group's header and body both count as the target; a drop in the gap between groups
            // moves nothing.
            if (const VisualGroup *group = groupAt(event->position().toPoint() + offset(), hit)) {
                const QString id = QString::fromUtf8(event->mimeData()->data(instanceIdMimeType));
                if (m_groupAssigner)
                    m_groupAssigner(id, group->text);
                event->setDropAction(Qt::MoveAction);
                event->accept();
                updateGeometries();
            }
        }
        viewport()->update();
        return;
    }
    if (event->mimeData()->hasUrls()) {
        event->accept();
        emit droppedURLs(event->mimeData()->urls());
        return;
    }
    event->ignore();
}
