#pragma once

#include <QToolButton>

class QAction;

// A tool button that shows one action with its icon and text side by side and widens to its bar.
// With useDefaultAction the action is the button's default action and Qt keeps the two in step;
// without it the button copies the action's state itself and triggers it when clicked.
class ActionButton : public QToolButton {
    Q_OBJECT

public:
    // action: not owned; it must outlive the button or the bar holding it.
    ActionButton(QAction *action, QWidget *parent = nullptr, bool useDefaultAction = false);

    QAction *action() const { return m_action; }

public slots:
    void actionChanged();

private:
    QAction *m_action; // not owned
    bool m_useDefaultAction;
};
