#pragma once

#include "minecraft/resources/ResourceColumnView.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QMenu;
class QTreeView;

// The column layout of one resource page's tree view: applies the stored layout when made,
// saves it on request, and builds the header's context menu that changes it. A child of the view.
// The names are what a row is known by: however narrow the view and whatever widths were stored,
// the other columns give up room (down to their titles, never below) before the name column does,
// those sized to their contents too. The widths asked for are kept and saved, not the narrowed
// ones, and come back when there is room.
class ResourceColumnLayout : public QObject, public ResourceColumnView {
    Q_OBJECT

public:
    // model: not owned; its owner may drop it before the view goes, and nothing is saved then.
    ResourceColumnLayout(ResourceFolderModel *model, QTreeView *view);

    void save()
    {
        if (m_model && !m_fitting)
            m_model->saveColumnLayout(*this);
    }
    // A new menu, a child of the view, for the caller to show and delete.
    QMenu *makeColumnMenu();

    bool isColumnHidden(int column) const override;
    void setColumnHidden(int column, bool hidden) override;
    int columnWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    ResourceFolderModel::ResizeMode resizeMode(int column) const override;
    void resizeColumnToContents(int column) override;
    void setHeaderSignalsBlocked(bool blocked) override;
    QObject *context() const override { return const_cast<ResourceColumnLayout *>(this); }

    // The least the name column gets in a view this wide while the other columns can give way.
    int nameRoom(int viewWidth) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width the header needs to show a column's title and sort mark whole.
    int headerTextWidth(int column) const;
    // Whether the model has the column sized to its contents.
    bool byContents(int column) const;
    // The width the rows in view need in the column.
    int contentsWidth(int column) const;
    void onSectionResized(int column, int oldWidth, int newWidth);
    // Narrows the columns the user sizes until the name column has its room, or widens them
    // back towards the widths asked for.
    void fit();

    QHash<int, int> m_wanted;
    bool m_fitting = false;
    bool m_fitQueued = false;
    QPointer<ResourceFolderModel> m_model; // not owned
    QTreeView *m_view;                     // not owned: the parent
};
