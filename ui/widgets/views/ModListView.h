#pragma once

#include <QHeaderView>
#include <QList>
#include <QTreeView>

// The tree view of the resource pages: sortable, several rows selectable, files can be dropped
// on it, and the name column stretches.
class ModListView : public QTreeView {
    Q_OBJECT

public:
    explicit ModListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Section i gets the i-th mode, for as many sections as there are modes.
    virtual void setResizeModes(const QList<QHeaderView::ResizeMode> &modes);

    // A column sized to its contents (the dates) takes only the room the stretching name column
    // leaves once its names are whole; its own texts are cut first.
    int sizeHintForColumn(int column) const override;
};
