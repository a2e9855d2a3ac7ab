#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// Gives the keyboard back to the control that opened a dialog once the dialog closes. Where no
// window manager hands the focus back (a bare X server, some tiling sessions) the window that
// opened the dialog is left without an active window, and keys go nowhere. Installed once on
// the application; a dialog that opens another window leaves the focus to that one.
class DialogFocusReturn : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dialogShown(QWidget *dialog);
    void dialogHidden(QWidget *dialog);

    // Each open dialog's opener: the control that had the focus, else the parent window.
    QHash<QObject *, QPointer<QWidget>> m_openers;
};
