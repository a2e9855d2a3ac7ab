#include "ui/pages/ResourceColumnLayout.h"

#include "ui/widgets/views/MultiDecorationItemDelegate.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

ResourceColumnLayout::ResourceColumnLayout(ResourceFolderModel *model, QTreeView *view)
    : QObject(view), m_model(model), m_view(view)
{
    m_model->setupColumnLayout(*this);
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
    return m_view->columnWidth(column);
}

void ResourceColumnLayout::setColumnWidth(int column, int width)
{
    m_view->setColumnWidth(column, width);
}

ResourceFolderModel::ResizeMode ResourceColumnLayout::resizeMode(int column) const
{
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

QMenu *ResourceColumnLayout::makeColumnMenu()
{
    auto *menu = new QMenu(m_view);

    QAction *overrideAction = menu->addAction(tr("Override Columns Visibility"));
    overrideAction->setCheckable(true);
    overrideAction->setChecked(m_model->columnsOverridden());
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
        if (!m_model->columnsHideable().value(column))
            continue;
        QAction *action = menu->addAction(m_model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!m_view->isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool checked) {
            if (!m_model)
                return;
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
