#include "ui/instanceview/InstanceView.h"

#include "core/AppServices.h"
#include "ui/themes/cats/CatPainter.h"

#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A group's items start this far below its title band and each row's top.
constexpr int itemTopGap = 5;

const QString instanceIdMimeType = QStringLiteral("application/x-instanceid");

bool itemEnabled(const QModelIndex &index)
{
    return index.flags().testFlag(Qt::ItemIsEnabled);
}

} // namespace

bool InstanceView::LocaleOrder::operator()(const QString &left, const QString &right) const
{
    const int order = QString::localeAwareCompare(left, right);
    return order != 0 ? order < 0 : left < right;
}

InstanceView::InstanceView(QWidget *parent) : QAbstractItemView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAutoScroll(true);
    setCatVisible(AppServices::boolSetting(QStringLiteral("TheCat")));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

InstanceView::~InstanceView()
{
    qDeleteAll(m_groups);
}

void InstanceView::setModel(QAbstractItemModel *newModel)
{
    if (newModel == model())
        return;
    if (QAbstractItemModel *old = model()) {
        disconnect(old, &QAbstractItemModel::modelReset, this, &InstanceView::modelReset);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &InstanceView::rowsRemoved);
    }
    m_sizeHints.clear();
    QAbstractItemView::setModel(newModel);
    if (newModel) {
        connect(newModel, &QAbstractItemModel::modelReset, this, &InstanceView::modelReset);
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, &InstanceView::rowsRemoved);
    }
}

void InstanceView::setCatVisible(bool visible)
{
    if (m_catPainter) {
        m_catPainter->disconnect(viewport());
        delete m_catPainter;
    }
    if (visible) {
        m_catPainter = new CatPainter(CatPainter::chosenImage(), this);
        connect(m_catPainter, &CatPainter::updateFrame, viewport(), qOverload<>(&QWidget::update));
    }
    viewport()->update();
}

QStyleOptionViewItem InstanceView::viewItemOption() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
}

// Layout

void InstanceView::changeEvent(QEvent *event)
{
    // Cells are measured in the view's font and style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_sizeHints.clear();
        scheduleDelayedItemsLayout();
    }
    QAbstractItemView::changeEvent(event);
}

void InstanceView::updateGeometries()
{
    const int count = model() ? model()->rowCount() : 0;
    auto members = gatherMembers(count);

    QHash<QString, VisualGroup *> oldGroups;
    for (VisualGroup *group : m_groups)
        oldGroups.insert(group->text, group);
    std::vector<VisualGroup *> groups;
    groups.reserve(members.size());
    for (const auto &[name, groupMembers] : members) {
        auto *group = new VisualGroup(this, name);
        if (const VisualGroup *old = oldGroups.value(name))
            group->collapsed = old->collapsed;
        else if (m_collapseSource)
            group->collapsed = m_collapseSource(name);
        group->layoutRows(groupMembers.items, groupMembers.sizes);
        groups.push_back(group);
    }

    // A header press waiting for its release stays with the group of the same name.
    const QString pressedName = m_pressGroup ? m_pressGroup->text : QString();
    const bool wasPressed = m_pressGroup != nullptr;
    qDeleteAll(m_groups);
    m_groups = std::move(groups);
    m_pressGroup = wasPressed ? groupNamed(pressedName) : nullptr;

    fillLayoutCache(count);
    updateScrollRange();
    updateEditorGeometries();
    viewport()->update();
}

// One pass over the rows gathers every group's members, so a relayout stays linear in the number
// of instances however many groups there are. Size hints are asked again only for items that are
// new or changed since the last relayout.
std::map<QString, InstanceView::Members, InstanceView::LocaleOrder> InstanceView::gatherMembers(int count)
{
    std::map<QString, Members, LocaleOrder> members;
    QHash<QString, Members *> membersByName;
    if (m_sizeHintDelegate != itemDelegate()) {
        m_sizeHints.clear();
        m_sizeHintDelegate = itemDelegate();
    }
    QHash<QPersistentModelIndex, QSize> sizeHints;
    sizeHints.reserve(count);
    const QStyleOptionViewItem option = viewItemOption();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QString name = index.data(GroupNameRole).toString();
        Members *&group = membersByName[name];
        if (!group)
            group = &members[name];
        const QPersistentModelIndex key(index);
        QSize size = m_sizeHints.value(key);
        if (!size.isValid())
            size = itemDelegateForIndex(index)->sizeHint(option, index);
        sizeHints.insert(key, size);
        group->items.append(index);
        group->sizes.append(size);
    }
    m_sizeHints = std::move(sizeHints);
    return members;
}

void InstanceView::fillLayoutCache(int count)
{
    m_layoutCache.assign(size_t(count), ItemPlace());
    const int titleHeight = VisualGroup::titleHeight();
    for (VisualGroup *group : m_groups) {
        for (int rowNumber = 0; rowNumber < group->rows.size(); ++rowNumber) {
            const GroupRow &row = group->rows.at(rowNumber);
            const int top = titleHeight + row.rowTop + itemTopGap;
            for (int column = 0; column < row.items.size(); ++column) {
                const QRect rect(QPoint(m_spacing + (m_spacing + m_itemWidth) * column, top), row.sizes.at(column));
                m_layoutCache[size_t(row.items.at(column).row())] = {group, column, rowNumber, rect};
            }
        }
    }
}

void InstanceView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int remembered = bar->value();
    if (m_groups.empty()) {
        bar->setRange(0, 0);
        return;
    }
    const int titleHeight = VisualGroup::titleHeight();
    int y = m_groupMargin;
    int step = 0;
    for (VisualGroup *group : m_groups) {
        group->verticalPosition = y;
        const int body = group->bodyHeight();
        y += body + titleHeight + m_groupMargin;
        if (step == 0 && !group->rows.isEmpty())
            step = body / int(group->rows.size());
    }
    if (step == 0)
        step = 64;
    bar->setSingleStep(step);
    bar->setPageStep(step * std::max(1, viewport()->height() / step));
    bar->setRange(0, y + m_bottomMargin - height());
    bar->setValue(std::min(remembered, bar->maximum()));
}

void InstanceView::resizeEvent(QResizeEvent *)
{
    const int columns = int(std::floor(double(width() - m_rightMargin - m_leftMargin) / (m_itemWidth + m_spacing)));
    if (columns == m_columnsPerRow) {
        updateScrollRange();
        return;
    }
    m_columnsPerRow = columns;
    m_cursor.forget();
    updateGeometries();
}

QRect InstanceView::layoutRect(const QModelIndex &index) const
{
    const_cast<InstanceView *>(this)->executeDelayedItemsLayout();
    if (!index.isValid() || index.column() > 0 || index.model() != model() || index.parent().isValid())
        return {};
    const size_t row = size_t(index.row());
    if (row >= m_layoutCache.size())
        return {};
    const ItemPlace &place = m_layoutCache[row];
    if (!place.group || place.group->collapsed)
        return {};
    return place.rect.translated(0, place.group->verticalPosition);
}

QRect InstanceView::visualRect(const QModelIndex &index) const
{
    const QRect rect = layoutRect(index);
    return rect.isNull() ? rect : rect.translated(-offset());
}

QModelIndex InstanceView::indexAt(const QPoint &point) const
{
    const_cast<InstanceView *>(this)->executeDelayedItemsLayout();
    const QPoint layoutPoint = point + offset();
    for (size_t row = 0; row < m_layoutCache.size(); ++row) {
        const ItemPlace &place = m_layoutCache[row];
        if (place.group && !place.group->collapsed
            && place.rect.translated(0, place.group->verticalPosition).contains(layoutPoint))
            return model()->index(int(row), 0);
    }
    return {};
}

bool InstanceView::isIndexHidden(const QModelIndex &index) const
{
    const VisualGroup *group = groupOfIndex(index);
    return group && group->collapsed;
}

int InstanceView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int InstanceView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void InstanceView::scrollContentsBy(int dx, int dy)
{
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

// Groups

VisualGroup *InstanceView::groupAt(const QPoint &point, GroupHits &hit) const
{
    const int titleHeight = VisualGroup::titleHeight();
    for (VisualGroup *group : m_groups) {
        const int top = group->verticalPosition;
        const int titleEnd = top + titleHeight;
        const int bodyEnd = titleEnd + group->bodyHeight();
        if (point.y() < top) {
            hit = GroupHit::None;
            continue;
        }
        if (point.y() < titleEnd) {
            hit = GroupHit::Header;
            const QRect toggle(m_leftMargin + 2, top + 2, width() - 4, titleHeight - 4);
            if (toggle.contains(point))
                hit |= GroupHit::Toggle;
            return group;
        }
        if (point.y() < bodyEnd) {
            hit = GroupHit::Body;
            return group;
        }
    }
    hit = GroupHit::None;
    return nullptr;
}

VisualGroup *InstanceView::groupNamed(const QString &name) const
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [&name](const VisualGroup *group) { return group->text == name; });
    return it == m_groups.end() ? nullptr : *it;
}

VisualGroup *InstanceView::groupOfIndex(const QModelIndex &index) const
{
    return groupNamed(index.data(GroupNameRole).toString());
}

// Model changes: each ends in one relayout.

void InstanceView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &)
{
    if (model() && topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid()) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            m_sizeHints.remove(QPersistentModelIndex(model()->index(row, 0)));
    }
    scheduleDelayedItemsLayout();
}

void InstanceView::rowsInserted(const QModelIndex &, int, int)
{
    scheduleDelayedItemsLayout();
}

void InstanceView::rowsAboutToBeRemoved(const QModelIndex &, int, int)
{
    scheduleDelayedItemsLayout();
}

void InstanceView::modelReset()
{
    m_sizeHints.clear();
    scheduleDelayedItemsLayout();
}

void InstanceView::rowsRemoved()
{
    scheduleDelayedItemsLayout();
}

void InstanceView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

// Keyboard, scrolling and selection

QModelIndex InstanceView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return current;
    const VisualGroup *group = groupOfIndex(current);
    if (!group)
        return current;
    using Move = GroupCursor::Move;
    static const std::map<CursorAction, Move> moves = {
        {MoveUp, Move::Up},       {MoveDown, Move::Down}, {MoveLeft, Move::Left},
        {MoveRight, Move::Right}, {MoveHome, Move::Home}, {MoveEnd, Move::End},
    };
    // Pages and next/previous keep the current cell.
    const auto move = moves.find(cursorAction);
    return move == moves.end() ? current : m_cursor.move(m_groups, group, current, move->second);
}

void InstanceView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    int value = verticalScrollBar()->value();
    const QRect grown = rect.adjusted(-m_spacing, -m_spacing, m_spacing, m_spacing);
    const int towardsBottom = std::min(grown.top(), grown.bottom() - area.height() + 1);
    switch (hint) {
    case PositionAtTop:
        value += grown.top();
        break;
    case PositionAtBottom:
        value += towardsBottom;
        break;
    case PositionAtCenter:
        value += grown.top() - (area.height() - grown.height()) / 2;
        break;
    case EnsureVisible:
        if (rect.top() < area.top())
            value += grown.top();
        else if (rect.bottom() > area.bottom())
            value += towardsBottom;
        break;
    }
    verticalScrollBar()->setValue(value);
}

void InstanceView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    for (int row = 0; row < int(m_layoutCache.size()); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (visualRect(index).intersects(rect))
            selectionModel()->select(index, command);
    }
}

QRegion InstanceView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    if (!model())
        return region;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column)
                region += visualRect(model()->index(row, column, rootIndex()));
        }
    }
    return region;
}

// Painting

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
    const QStyle::State baseState = option.state & ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option.features |= QStyleOptionViewItem::WrapText;
    for (const VisualGroup *group : m_groups) {
        if (group->collapsed || !shown(group->verticalPosition, titleHeight + group->bodyHeight()))
            continue;
        for (const GroupRow &row : group->rows) {
            const int rowTop = group->verticalPosition + titleHeight + row.rowTop + itemTopGap;
            if (!shown(rowTop, row.rowHeight))
                continue;
            for (const QModelIndex &index : row.items) {
                option.rect = visualRect(index);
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
    const QString text = tr("Welcome!") + QLatin1Char('\n') + tr("Click \"New Instance\" to get started.");
    constexpr int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font(QStringLiteral("sans"), 20);
    font.setBold(true);
    painter.setFont(font);
    QRect area = viewport()->geometry();
    area.moveTop(0);
    QRect textRect = painter.boundingRect(area.adjusted(10, 10, -10, -10), flags, text);
    textRect.moveCenter(area.center());
    const QRect box = textRect.adjusted(-10, -10, 10, 10);
    if (exposed.intersects(box)) {
        const QPalette palette = QApplication::palette();
        painter.setBrush(palette.windowText());
        QColor pen = palette.base().color();
        pen.setAlpha(190);
        painter.setPen(pen);
        painter.drawRoundedRect(box, 5, 5);
        painter.drawText(textRect, flags, text);
    }
    painter.restore();
}

// Mouse

void InstanceView::mousePressEvent(QMouseEvent *event)
{
    executeDelayedItemsLayout();
    const QPoint visual = event->position().toPoint();
    const QModelIndex index = indexAt(visual);
    m_pressIndex = index;
    m_pressWasSelected = selectionModel() && selectionModel()->isSelected(index);
    m_pressPosition = visual + offset();

    if (event->button() == Qt::LeftButton) {
        GroupHits hit;
        m_pressGroup = groupAt(m_pressPosition, hit);
        if (m_pressGroup && hit.testFlag(GroupHit::Toggle)) {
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
        const bool autoScroll = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        setAutoScroll(autoScroll);
        setSelection(QRect(visual, QSize(1, 1)), QItemSelectionModel::ClearAndSelect);
        emit pressed(index);
    } else {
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
        if ((m_pressPosition - offset() - visual).manhattanLength() > QApplication::startDragDistance()) {
            m_pressIndex = QPersistentModelIndex();
            startDrag(model()->supportedDragActions());
            setState(NoState);
            stopAutoScroll();
        }
        return;
    }

    if (m_pressIndex.isValid() && state() != DragSelectingState && event->buttons() != Qt::NoButton
        && selectionModel() && selectionModel()->hasSelection()) {
        setState(DraggingState);
        return;
    }

    if (event->buttons().testFlag(Qt::LeftButton) && selectionModel()) {
        setState(DragSelectingState);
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
    drag->setHotSpot(m_pressPosition - bounds.topLeft());
    Qt::DropAction defaultAction = Qt::IgnoreAction;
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
