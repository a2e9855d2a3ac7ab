/*
 * Runs one cover through its life: fadeIn removes earlier covers, creates the new one and starts
 * its animation after the delay. Each animation step lowers the opacity and repaints, and the end
 * of the animation deletes the cover. Meanwhile an event filter on the target keeps the cover at
 * full size and on top.
 */
#include "ui/shell/VeltraneFadeCover.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

// The colour is read from the target's palette once, so a palette change during the fade does not
// reach the cover.
VeltraneFadeCover::VeltraneFadeCover(QWidget *target, double opacity)
    : QWidget(target), m_color(target->palette().color(QPalette::Window)), m_opacity(opacity)
{
    setObjectName(QStringLiteral("veltraneFadeCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->rect());
    target->installEventFilter(this);
    raise();
    show();
}

VeltraneFadeCover *VeltraneFadeCover::fadeIn(QWidget *target, double startOpacity, int delayMs, int durationMs)
{
    // Deleted at once: an old cover must not paint over the new one's fade.
    for (VeltraneFadeCover *old : target->findChildren<VeltraneFadeCover *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    // A target starting at opacity 0.12 gets a cover of opacity 0.88.
    auto *cover = new VeltraneFadeCover(target, 1.0 - startOpacity);
    // With the cover as context, the delayed start is dropped if the cover is deleted first, as a
    // newer fadeIn may do.
    QTimer::singleShot(delayMs, cover, [cover, durationMs] { cover->start(durationMs); });
    return cover;
}

void VeltraneFadeCover::start(int durationMs)
{
    auto *fade = new QVariantAnimation(this);
    fade->setStartValue(m_opacity);
    fade->setEndValue(0.0);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void VeltraneFadeCover::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QColor color = m_color;
    color.setAlphaF(float(m_opacity));
    painter.fillRect(event->rect(), color);
}

bool VeltraneFadeCover::eventFilter(QObject *watched, QEvent *event)
{
    // The target may be laid out again while it fades, and children added later would sit
    // above the cover.
    if (watched == parent()) {
        // A resize is followed at once, but the raise waits for the event loop, since ChildAdded
        // can arrive while the child is still being constructed.
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}
