#include "ui/shell/VeltraneWindowHeader.h"

#include <QMouseEvent>
#include <QWindow>

VeltraneWindowHeader::VeltraneWindowHeader(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("veltraneWindowHeader"));
    setFixedHeight(44);
}

void VeltraneWindowHeader::mousePressEvent(QMouseEvent *event)
{
    // The platform moves the window while the button is held; it needs the native handle.
    if (event->button() == Qt::LeftButton) {
        if (QWidget *top = window(); top && top->windowHandle())
            top->windowHandle()->startSystemMove();
    }
    QFrame::mousePressEvent(event);
}

void VeltraneWindowHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (QWidget *top = window())
            top->isMaximized() ? top->showNormal() : top->showMaximized();
    }
    QFrame::mouseDoubleClickEvent(event);
}
