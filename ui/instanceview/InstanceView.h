#pragma once

#include "ui/instanceview/GroupCursor.h"
#include "ui/instanceview/VisualGroup.h"

#include <QAbstractItemView>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <map>
#include <vector>

class CatPainter;

// The grid of instances: the rows of the model (column 0, top level) as fixed-width cells in
// rows, split into groups by their group name (role 256, empty for no group), each under a header
// that collapses and expands it. An instance dragged onto another group moves there; addresses
// dropped from outside go to the owner. Shows a welcome text while there are no instances.
//
// Group positions and item rectangles are in layout coordinates: viewport coordinates plus the
// scroll offsets. Every model change ends in one full relayout; painting draws what is exposed.
class InstanceView : public QAbstractItemView {
    Q_OBJECT

public:
    static constexpr int GroupNameRole = Qt::UserRole;

    explicit InstanceView(QWidget *parent = nullptr);
    ~InstanceView() override;

    void setModel(QAbstractItemModel *model) override;

    // Answers whether a group seen for the first time starts collapsed.
    using CollapseSource = std::function<bool(const QString &group)>;
    void setCollapseSource(CollapseSource source) { m_collapseSource = std::move(source); }
    // Moves the instance of the id into the group (empty: no group) when one is dropped there.
    using GroupAssigner = std::function<void(const QString &instanceId, const QString &group)>;
    void setGroupAssigner(GroupAssigner assigner) { m_groupAssigner = std::move(assigner); }
    // Shows or hides the background cat; called again when another cat pack is chosen.
    void setCatVisible(bool visible);

    QRect visualRect(const QModelIndex &index) const override;
    // point: in viewport coordinates.
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The group at a point in layout coordinates, or null; hit tells where on it.
    VisualGroup *groupAt(const QPoint &point, GroupHits &hit) const;
    // Exact name; null when no group has it.
    VisualGroup *groupNamed(const QString &name) const;
    VisualGroup *groupOfIndex(const QModelIndex &index) const;
    // In display order; valid until the next relayout.
    const std::vector<VisualGroup *> &groups() const { return m_groups; }

    // -1 until the first resize.
    int columnsPerRow() const { return m_columnsPerRow; }
    int leftMargin() const { return m_leftMargin; }
    int spacing() const { return m_spacing; }
    int itemWidth() const { return m_itemWidth; }
    QStyleOptionViewItem viewItemOption() const;

signals:
    void droppedURLs(const QList<QUrl> &urls);
    void groupStateChanged(const QString &group, bool collapsed);

public slots:
    void updateGeometries() override;

protected slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void modelReset();
    void rowsRemoved();
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

protected:
    bool isIndexHidden(const QModelIndex &index) const override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void startDrag(Qt::DropActions supportedActions) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Whether a drag came from this view is known only while a real drag runs; a test says so.
    void handleDrop(QDropEvent *event, bool fromThisView);

private:
    // A group's items start this far below its title band and each row's top.
    static constexpr int itemTopGap = 5;

    // Where the last relayout put one model row.
    struct ItemPlace {
        VisualGroup *group = nullptr; // null: the row has no place (none laid out yet)
        int column = 0;
        int row = 0;
        // Relative to the group's top.
        QRect rect;
    };

    // Group names in display order: as the locale orders them, so "" (ungrouped) comes first.
    // Names the locale orders alike are still different groups: their exact text breaks the tie.
    struct LocaleOrder {
        bool operator()(const QString &left, const QString &right) const;
    };
    struct Members {
        QList<QModelIndex> items;
        QList<QSize> sizes;
    };
    std::map<QString, Members, LocaleOrder> gatherMembers(int count);
    void fillLayoutCache(int count);
    void updateScrollRange();
    QRect layoutRect(const QModelIndex &index) const;
    QPoint offset() const { return {horizontalOffset(), verticalOffset()}; }
    void paintWelcome(QPainter &painter, const QRegion &exposed);
    void paintItems(QPainter &painter, QStyleOptionViewItem &option, const QRect &exposed);
    QPixmap renderDragPixmap(const QModelIndexList &indexes, QRect *bounds) const;
    bool toggleGroupOnRelease(QMouseEvent *event);

    std::vector<VisualGroup *> m_groups; // owned
    CollapseSource m_collapseSource;
    GroupAssigner m_groupAssigner;
    int m_leftMargin = 5;
    int m_rightMargin = 5;
    int m_bottomMargin = 5;
    int m_groupMargin = 5;
    int m_spacing = 5;
    int m_itemWidth = 100;
    int m_columnsPerRow = -1;
    GroupCursor m_cursor;
    // Per model row, filled by every relayout: item positions stay valid until the next one, so
    // painting and hit tests never ask the delegate again.
    std::vector<ItemPlace> m_layoutCache;
    // The delegate's size hint of every item at the last relayout; a data change drops the hints
    // of the rows it names, so a rename measures one cell again, not all.
    QHash<QPersistentModelIndex, QSize> m_sizeHints;
    const QAbstractItemDelegate *m_sizeHintDelegate = nullptr; // not owned; what measured them
    QPointer<CatPainter> m_catPainter; // a child
    QPoint m_pressPosition;
    QPersistentModelIndex m_pressIndex;
    bool m_pressWasSelected = false;
    VisualGroup *m_pressGroup = nullptr; // one of m_groups
};
