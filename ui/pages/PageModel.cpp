/*
 * Serves a borrowed list of pages as a flat list: data() and rowCount() read it by row,
 * findPageById() searches it by id.
 */
#include "ui/pages/PageModel.h"

#include "ui/pages/BasePage.h"

#include <QPixmap>

PageModel::PageModel(QObject *parent) : QAbstractListModel(parent)
{
    QPixmap empty(24, 24);
    empty.fill(Qt::transparent);
    m_emptyIcon = QIcon(empty);
}

void PageModel::setPages(const QList<BasePage *> &pages)
{
    // The reset makes views and proxies drop indexes that could lie past the end of the new list.
    beginResetModel();
    m_pages = pages;
    endResetModel();
}

BasePage *PageModel::findPageById(const QString &pageId) const
{
    for (BasePage *page : m_pages) {
        if (page->id() == pageId)
            return page;
    }
    return nullptr;
}

int PageModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant PageModel::data(const QModelIndex &index, int role) const
{
    // Turns away foreign and out-of-range indexes before at() uses the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BasePage *page = m_pages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return page->displayName();
    case Qt::DecorationRole: {
        const QIcon icon = page->icon();
        // One fixed-size pixmap, so that icons of every theme line up in the list.
        return QIcon((icon.isNull() ? m_emptyIcon : icon).pixmap(48, 48));
    }
    default:
        return {};
    }
}
