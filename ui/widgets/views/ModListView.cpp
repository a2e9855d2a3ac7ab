#include "ui/widgets/views/ModListView.h"

#include <algorithm>

ModListView::ModListView(QWidget *parent) : QTreeView(parent)
{
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(false);
    setSortingEnabled(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderHidden(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDropIndicatorShown(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view is laid out again at each change of its rows: a keystroke in the filter, a batch
    // of parsed mods. Measuring a thousand names and dates around the rows in view each time was
    // most of a keystroke in a folder of thousands; the rows in view are those whose texts show.
    header()->setResizeContentsPrecision(0);
}

void ModListView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    QHeaderView *head = header();
    head->setStretchLastSection(false);
    if (!model || head->count() == 0)
        return;
    // An unnamed first column is a check-box column: the name is the second one.
    const int nameSection = model->headerData(0, head->orientation()).toString().isEmpty() ? 1 : 0;
    for (int section = 0; section < head->count(); ++section)
        head->setSectionResizeMode(section, section == nameSection ? QHeaderView::Stretch : QHeaderView::Interactive);
}

int ModListView::sizeHintForColumn(int column) const
{
    const int contents = QTreeView::sizeHintForColumn(column);
    const QHeaderView *head = header();
    if (head->sectionResizeMode(column) != QHeaderView::ResizeToContents)
        return contents;
    int stretched = -1;
    int others = 0;
    for (int section = 0; section < head->count(); ++section) {
        if (section == column || head->isSectionHidden(section))
            continue;
        if (stretched < 0 && head->sectionResizeMode(section) == QHeaderView::Stretch)
            stretched = section;
        else
            others += head->sectionSize(section);
    }
    if (stretched < 0)
        return contents;
    const int room = viewport()->width() - others - QTreeView::sizeHintForColumn(stretched);
    // The header keeps at least the column's title.
    return std::clamp(room, head->minimumSectionSize(), std::max(contents, head->minimumSectionSize()));
}

void ModListView::setResizeModes(const QList<QHeaderView::ResizeMode> &modes)
{
    for (int section = 0; section < modes.size() && section < header()->count(); ++section)
        header()->setSectionResizeMode(section, modes.at(section));
}
