#pragma once

#include <QObject>

// Swallows every tool-tip event of the objects it filters; all other events pass. Installed on
// the application where tool tips misbehave (the gamescope session).
class ToolTipFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
