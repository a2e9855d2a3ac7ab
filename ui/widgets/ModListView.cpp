/*
 * Sets up a tree view as a flat, sortable list of whole rows that accepts drops, and gives the
 * spare width to the name column. Setting a model resets the resize mode of each section, so
 * custom modes have to be applied after it.
 */
#include "ui/widgets/ModListView.h"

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
}

void ModListView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    QHeaderView *head = header();
    // The header would otherwise also stretch its last section, and the name column would share
    // the spare width with it.
    head->setStretchLastSection(false);
    if (!model || head->count() == 0)
        return;
    // An unnamed first column is a check-box column: the name is the second one.
    const int nameSection = model->headerData(0, head->orientation()).toString().isEmpty() ? 1 : 0;
    for (int section = 0; section < head->count(); ++section)
        head->setSectionResizeMode(section, section == nameSection ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void ModListView::setResizeModes(const QList<QHeaderView::ResizeMode> &modes)
{
    // The shorter of the two lengths ends the loop: surplus modes are ignored, and sections
    // without one keep theirs.
    for (int section = 0; section < modes.size() && section < header()->count(); ++section)
        header()->setSectionResizeMode(section, modes.at(section));
}
