#include "ui/instanceview/NoReturnTextEdit.h"

#include <QKeyEvent>

bool NoReturnTextEdit::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QTextEdit::event(event);

    const int key = static_cast<QKeyEvent *>(event)->key();
    // Only the press ends the edit: the release arrives after the editor may already be closing
    // and is left to the text edit, which ignores it.
    if (event->type() == QEvent::KeyPress && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit editingDone();
        return true;
    }
    // Taken here so the text edit neither inserts a tab nor moves the focus.
    if (key == Qt::Key_Tab)
        return true;
    return QTextEdit::event(event);
}
