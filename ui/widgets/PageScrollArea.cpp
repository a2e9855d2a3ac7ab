#include "ui/widgets/PageScrollArea.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The controls that would change their value under a wheel turned to scroll the page.
bool turnsWithTheWheel(const QObject *object)
{
    return qobject_cast<const QAbstractSpinBox *>(object) || qobject_cast<const QComboBox *>(object);
}

} // namespace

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

void PageScrollArea::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    QWidget *contents = widget();
    if (!contents)
        return;
    // Looked for at each showing, as a page may add its controls after it was built.
    for (QWidget *control : contents->findChildren<QWidget *>()) {
        if (!turnsWithTheWheel(control))
            continue;
        // A wheel would otherwise give the control the focus first and then change its value.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        control->removeEventFilter(this);
        control->installEventFilter(this);
    }
}

bool PageScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The area also watches its content and its own scroll bars; only the controls it set up here
    // hand the wheel on.
    if (event->type() == QEvent::Wheel && turnsWithTheWheel(watched)) {
        const auto *control = static_cast<QWidget *>(watched);
        if (!control->hasFocus()) {
            QCoreApplication::sendEvent(verticalScrollBar(), event);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
