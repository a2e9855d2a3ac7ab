/*
 * Computes the list's preferred width from its contents and scroll bar.
 */
#include "ui/pages/PageView.h"

#include <QEvent>
#include <QScrollBar>

PageView::PageView(QWidget *parent) : QListView(parent)
{
    verticalScrollBar()->installEventFilter(this);
}

QSize PageView::sizeHint() const
{
    int width = 2 * frameWidth() + sizeHintForColumn(0) + 5;
    if (verticalScrollBar()->isVisible())
        width += verticalScrollBar()->width();
    return {width, 100};
}

bool PageView::eventFilter(QObject *watched, QEvent *event)
{
    // updateGeometry() makes the surrounding layout ask for sizeHint() again, now with or without
    // the bar's width.
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateGeometry();
    return QListView::eventFilter(watched, event);
}
