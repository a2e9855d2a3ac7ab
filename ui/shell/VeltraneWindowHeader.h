#pragma once

#include <QFrame>

// The dashboard's top bar. The main window has no system frame, so dragging this bar moves the
// window and a double click maximises or restores it.
class VeltraneWindowHeader : public QFrame {
public:
    explicit VeltraneWindowHeader(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
