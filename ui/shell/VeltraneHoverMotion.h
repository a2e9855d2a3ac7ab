#pragma once

#include <QGraphicsDropShadowEffect>
#include <QObject>
#include <QPointer>

class QPropertyAnimation;
class QWidget;

// Gives a widget a drop shadow that swells and turns orange while the mouse is over it. Owned by
// the widget; it replaces any graphics effect the widget had, and rests once another replaces it.
class VeltraneHoverMotion : public QObject {
public:
    explicit VeltraneHoverMotion(QWidget *target);

    QGraphicsDropShadowEffect *shadow() const { return m_shadow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;                     // not owned: our parent
    // Owned by the target, which deletes it when it is given another effect.
    QPointer<QGraphicsDropShadowEffect> m_shadow;
    QPropertyAnimation *m_blurAnimation;   // owned
};
