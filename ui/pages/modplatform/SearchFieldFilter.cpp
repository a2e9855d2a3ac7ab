#include "ui/pages/modplatform/SearchFieldFilter.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

SearchFieldFilter::SearchFieldFilter(QLineEdit *searchEdit, std::function<void()> searchNow,
                                     std::function<QAbstractItemView *()> list)
    : QObject(searchEdit), m_searchNow(std::move(searchNow)), m_list(std::move(list))
{
    searchEdit->installEventFilter(this);
    if (m_list)
        connect(searchEdit, &QLineEdit::textEdited, this, &SearchFieldFilter::withdrawOffer);
}

bool SearchFieldFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<const QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // The line edit would pass the key on to the dialog, whose default button accepts it.
    m_searchNow();
    event->accept();
    return true;
}

void SearchFieldFilter::withdrawOffer()
{
    QAbstractItemView *view = m_list();
    if (!view || !view->selectionModel())
        return;
    // The page offers nothing once its list has no current row.
    view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    view->clearSelection();
}
