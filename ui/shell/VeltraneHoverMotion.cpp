/*
 * Installs a shadow effect on the target and watches its enter and leave events. Each event
 * restarts one blur animation towards the raised or resting value.
 */
#include "ui/shell/VeltraneHoverMotion.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

constexpr qreal hoverRestingBlur = 7;
constexpr qreal hoverRaisedBlur = 29;

QColor hoverRestingColor()
{
    return {0, 0, 0, 60};
}

} // namespace

// The shadow must be initialised before the animation that is bound to it, which the order of the
// members in the class ensures.
VeltraneHoverMotion::VeltraneHoverMotion(QWidget *target)
    : QObject(target), m_target(target), m_shadow(new QGraphicsDropShadowEffect(target)),
      m_blurAnimation(new QPropertyAnimation(m_shadow, "blurRadius", this))
{
    m_shadow->setColor(hoverRestingColor());
    m_shadow->setOffset(0, 3);
    m_shadow->setBlurRadius(hoverRestingBlur);
    target->setGraphicsEffect(m_shadow);
    m_blurAnimation->setDuration(220);
    m_blurAnimation->setEasingCurve(QEasingCurve::OutCubic);
    target->installEventFilter(this);
}

bool VeltraneHoverMotion::eventFilter(QObject *watched, QEvent *event)
{
    // The shadow pointer turns null once the target deletes the effect, and hovering then does
    // nothing.
    if (watched == m_target && m_shadow && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool entering = event->type() == QEvent::Enter;
        // Starting from the blur reached so far keeps a quick in-and-out smooth.
        m_blurAnimation->stop();
        m_blurAnimation->setStartValue(m_shadow->blurRadius());
        m_blurAnimation->setEndValue(entering ? hoverRaisedBlur : hoverRestingBlur);
        // The colour switches at once; only the blur is animated.
        m_shadow->setColor(entering ? QColor(255, 111, 57, 110) : hoverRestingColor());
        m_blurAnimation->start();
    }
    return QObject::eventFilter(watched, event);
}
