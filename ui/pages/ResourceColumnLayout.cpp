/*
 * Divides a tree view's width between the name column and the others. Widths asked for, by
 * setColumnWidth() or by a drag, are kept in m_wanted; fit() works out from them what each column
 * gets and writes that to the header. A viewport resize fits at once, a header resize a little
 * later from the event loop. m_fitting marks the changes fit() makes itself, so that they are not
 * taken for new wishes.
 */
#include "ui/pages/ResourceColumnLayout.h"

#include "ui/widgets/views/MultiDecorationItemDelegate.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>

ResourceColumnLayout::ResourceColumnLayout(ResourceFolderModel *model, QTreeView *view)
    : QObject(view), m_model(model), m_view(view)
{
    // Runs before sectionResized is connected, so widths set during the setup do not come back
    // through onSectionResized().
    m_model->setupColumnLayout(*this);
    view->viewport()->installEventFilter(this);
    connect(view->header(), &QHeaderView::sectionResized, this, &ResourceColumnLayout::onSectionResized);
    // The row icons come as a list the default delegate cannot draw.
    if (m_model->hasRowIcons())
        view->setItemDelegateForColumn(ResourceFolderModel::NameColumn,
                                       new MultiDecorationItemDelegate(view));
}

bool ResourceColumnLayout::isColumnHidden(int column) const
{
    return m_view->isColumnHidden(column);
}

void ResourceColumnLayout::setColumnHidden(int column, bool hidden)
{
    m_view->setColumnHidden(column, hidden);
}

int ResourceColumnLayout::columnWidth(int column) const
{
    // Gives the width asked for, even while fit() shows the column narrower; a column without one
    // reports its present width.
    return m_wanted.value(column, m_view->columnWidth(column));
}

void ResourceColumnLayout::setColumnWidth(int column, int width)
{
    // Recorded before fit() runs, since fit() reads the wish from here and may narrow the column
    // again at once.
    m_wanted.insert(column, width);
    m_view->setColumnWidth(column, width);
    fit();
}

ResourceFolderModel::ResizeMode ResourceColumnLayout::resizeMode(int column) const
{
    // A column narrowed for the names is still one sized to its contents.
    if (byContents(column))
        return ResourceFolderModel::ResizeMode::ResizeToContents;
    return ResourceFolderModel::ResizeMode(m_view->header()->sectionResizeMode(column));
}

void ResourceColumnLayout::resizeColumnToContents(int column)
{
    m_view->resizeColumnToContents(column);
}

void ResourceColumnLayout::setHeaderSignalsBlocked(bool blocked)
{
    m_view->header()->blockSignals(blocked);
}

int ResourceColumnLayout::headerTextWidth(int column) const
{
    const QHeaderView *header = m_view->header();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.orientation = Qt::Horizontal;
    option.text = header->model() ? header->model()->headerData(column, Qt::Horizontal).toString() : QString();
    // The style measures the title with its margins. A sort mark adds the height and one margin: a
    // title of 60 by 24 with a margin of 4 needs 60 + 24 + 4 = 88.
    QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    // The column sorted by shows its sort mark beside its title.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        size.rwidth() += size.height() + header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    return std::max(size.width(), header->minimumSectionSize());
}

int ResourceColumnLayout::nameRoom(int viewWidth) const
{
    // Two fifths of the view, but no less than the title: 1000 pixels give 400, while 100 pixels
    // give 40 and a title of 60 wins.
    return std::max(headerTextWidth(ResourceFolderModel::NameColumn), viewWidth * 2 / 5);
}

bool ResourceColumnLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

int ResourceColumnLayout::contentsWidth(int column) const
{
    // Public on the base class only.
    return static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(column);
}

bool ResourceColumnLayout::byContents(int column) const
{
    // Once the model is gone, no column counts as sized to its contents.
    return m_model && m_model->columnResizeModes().value(column) == ResourceFolderModel::ResizeMode::ResizeToContents;
}

void ResourceColumnLayout::onSectionResized(int column, int, int newWidth)
{
    // Resizes made by fit() itself stop here; otherwise the narrowed widths would replace the ones
    // asked for.
    if (m_fitting || column == ResourceFolderModel::NameColumn || m_view->isColumnHidden(column))
        return;
    // A width the user dragged to is the one asked for from now on.
    if (!byContents(column) && m_view->header()->sectionResizeMode(column) == QHeaderView::Interactive)
        m_wanted.insert(column, newWidth);
    // Not from inside the header's own handling of the drag or of its layout.
    if (m_fitQueued)
        return;
    // Many resizes in one pass of the event loop lead to a single fit(). The flag is cleared as
    // that call starts, so a later resize can queue the next one.
    m_fitQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitQueued = false;
            fit();
        },
        Qt::QueuedConnection);
}

void ResourceColumnLayout::fit()
{
    QHeaderView *header = m_view->header();
    const int room = m_view->viewport()->width();
    // Without a width or columns there is nothing to divide yet.
    if (room <= 0 || header->count() == 0)
        return;
    // The columns that give way (those the user sizes and those sized to their contents), and
    // the width all the others take besides the names.
    QList<int> sized;
    int taken = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column == ResourceFolderModel::NameColumn || m_view->isColumnHidden(column))
            continue;
        if (byContents(column) || header->sectionResizeMode(column) == QHeaderView::Interactive)
            sized.append(column);
        else
            taken += header->sectionSize(column);
    }
    // What the columns that give way may share; it can be negative in a narrow view. With a room
    // of 1000, 100 taken and 400 for the names, 500 is left.
    const int left = room - taken - nameRoom(room);
    int wanted = 0;
    int least = 0;
    QList<int> asked;
    QList<int> floors;
    for (const int column : sized) {
        // No column narrower than its title, whatever was stored for it.
        floors.append(headerTextWidth(column));
        const int wish = byContents(column) ? std::max(header->sectionSizeHint(column), contentsWidth(column))
                                            : m_wanted.value(column, header->sectionSize(column));
        asked.append(std::max(floors.last(), wish));
        wanted += asked.last();
        least += floors.last();
    }
    // resizeSection() and setSectionResizeMode() below can emit sectionResized, which
    // onSectionResized() must ignore until the loop is done.
    m_fitting = true;
    for (int at = 0; at < sized.size(); ++at) {
        const int column = sized.at(at);
        const int floor = floors.at(at);
        // With 500 left, columns asking for 400 and 300 over titles of 100 each have wanted 700
        // and least 200. They get 100 + 300 * 300 / 500 = 280 and 100 + 200 * 300 / 500 = 220,
        // together 500. If left is below least, each falls to its title. Testing wanted > least
        // also keeps the divisor above zero.
        int width = asked.at(at);
        // What is short is taken from each column in proportion to what it has above its title.
        if (wanted > left && wanted > least)
            width = floor + int(qint64(width - floor) * std::max(0, left - least) / (wanted - least));
        // A column sized to its contents keeps to them while they fit, and is sized here while not.
        if (byContents(column))
            header->setSectionResizeMode(column, width < asked.at(at) ? QHeaderView::Interactive
                                                                      : QHeaderView::ResizeToContents);
        // The mode is read again because it may just have changed: a column back on
        // ResizeToContents is sized by the header and must not be set here.
        if (header->sectionResizeMode(column) == QHeaderView::Interactive && header->sectionSize(column) != width)
            header->resizeSection(column, width);
    }
    m_fitting = false;
}

// Needs a live model while the menu is built. The handlers test m_model again, because the model
// can go while the menu still exists.
QMenu *ResourceColumnLayout::makeColumnMenu()
{
    auto *menu = new QMenu(m_view);

    QAction *overrideAction = menu->addAction(tr("Override Columns Visibility"));
    overrideAction->setCheckable(true);
    overrideAction->setChecked(m_model->columnsOverridden());
    // Connected after setChecked(), so setting the initial tick does not run the handler; the
    // entries below keep the same order.
    connect(overrideAction, &QAction::toggled, this, [this](bool checked) {
        if (m_model)
            m_model->setColumnsOverridden(checked, *this);
    });

    menu->addSeparator()->setText(tr("Show / Hide Columns"));

    if (m_model->hasRowIcons()) {
        QAction *imageAction = menu->addAction(tr("Image"));
        imageAction->setCheckable(true);
        imageAction->setChecked(m_model->imagesVisible());
        connect(imageAction, &QAction::toggled, this, [this](bool checked) {
            if (m_model)
                m_model->setImagesVisible(checked, *this);
        });
    }

    for (int column = 0; column < m_model->columnCount(); ++column) {
        // A column beyond the end of the list counts as not hideable and gets no entry.
        if (!m_model->columnsHideable().value(column))
            continue;
        QAction *action = menu->addAction(m_model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!m_view->isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool checked) {
            if (!m_model)
                return;
            // With the header silent, hiding and measuring columns does not reach
            // onSectionResized(), so no width is recorded as the user's.
            setHeaderSignalsBlocked(true);
            m_view->setColumnHidden(column, !checked);
            const auto &modes = m_model->columnResizeModes();
            for (int other = 0; other < modes.size(); ++other)
                if (modes.at(other) == ResourceFolderModel::ResizeMode::ResizeToContents)
                    m_view->resizeColumnToContents(other);
            setHeaderSignalsBlocked(false);
            save();
        });
    }
    return menu;
}
