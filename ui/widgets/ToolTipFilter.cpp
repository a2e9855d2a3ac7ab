/*
 * Returning true stops a tool-tip event before its target sees it.
 */
#include "ui/widgets/ToolTipFilter.h"

#include <QEvent>

bool ToolTipFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}
