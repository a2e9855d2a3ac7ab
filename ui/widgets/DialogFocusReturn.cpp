#include "ui/widgets/DialogFocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isDialogWindow(const QObject *object)
{
    if (!object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    return widget->isWindow() && widget->windowType() == Qt::Dialog && widget->parentWidget();
}

} // namespace

bool DialogFocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && isDialogWindow(watched)) {
        auto *dialog = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show)
            dialogShown(dialog);
        else
            dialogHidden(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void DialogFocusReturn::dialogShown(QWidget *dialog)
{
    if (m_openers.contains(dialog))
        return;
    // The dialog is not active yet: the focus is still where the user was.
    QWidget *opener = QApplication::focusWidget();
    if (!opener || opener->window() == dialog)
        opener = dialog->parentWidget()->window();
    m_openers.insert(dialog, opener);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { m_openers.remove(dialog); });
}

void DialogFocusReturn::dialogHidden(QWidget *dialog)
{
    const QPointer<QWidget> opener = m_openers.take(dialog);
    disconnect(dialog, &QObject::destroyed, this, nullptr);
    if (!opener || !opener->isVisible() || !opener->isEnabled())
        return;
    // Another window took the keys meanwhile (a box the dialog's end opened): it keeps them.
    QWidget *active = QApplication::activeWindow();
    if (active && active != dialog && active != opener->window())
        return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != dialog && modal != opener->window())
        return;
    // An active window gives the focus back to its last focused control by itself.
    opener->window()->activateWindow();
    if (!opener->isWindow())
        opener->setFocus(Qt::ActiveWindowFocusReason);
}
