#pragma once

#include "minecraft/resources/ResourceColumnView.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QTreeView;

// The column layout of one resource page's tree view: applies the stored layout when made,
// saves it on request, and builds the header's context menu that changes it. A child of the view.
class ResourceColumnLayout : public QObject, public ResourceColumnView {
    Q_OBJECT

public:
    // model: not owned; its owner may drop it before the view goes, and nothing is saved then.
    ResourceColumnLayout(ResourceFolderModel *model, QTreeView *view);

    void save()
    {
        if (m_model)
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

private:
    QPointer<ResourceFolderModel> m_model; // not owned
    QTreeView *m_view;                     // not owned: the parent
};
