#include "ui/widgets/PageScrollArea.h"

#include <QGroupBox>
#include <QScrollBar>

PageScrollArea::PageScrollArea(QWidget *parent) : QScrollArea(parent) {}

bool PageScrollArea::focusNextPrevChild(bool next)
{
    // What QScrollArea does, with the group titles added to what is brought into view.
    if (!QWidget::focusNextPrevChild(next))
        return false;
    if (QWidget *focused = focusWidget())
        showWithTitle(focused);
    return true;
}

void PageScrollArea::showWithTitle(QWidget *focused)
{
    ensureWidgetVisible(focused);
    QWidget *contents = widget();
    if (!contents || !contents->isAncestorOf(focused))
        return;
    const int focusBottom = focused->mapTo(contents, QPoint(0, focused->height())).y();
    int top = focused->mapTo(contents, QPoint(0, 0)).y();
    // The outermost group whose top still fits in the view together with the control.
    for (QWidget *parent = focused->parentWidget(); parent && parent != contents;
         parent = parent->parentWidget()) {
        if (!qobject_cast<QGroupBox *>(parent))
            continue;
        const int groupTop = parent->mapTo(contents, QPoint(0, 0)).y();
        if (focusBottom - groupTop > viewport()->height())
            break;
        top = groupTop;
    }
    if (top < verticalScrollBar()->value())
        verticalScrollBar()->setValue(top);
}
