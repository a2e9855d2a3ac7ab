#include "ui/shell/VeltraneToggle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

VeltraneToggle::VeltraneToggle(const QString &title, const QString &description, QWidget *parent)
    : QCheckBox(parent), m_title(title), m_description(description), m_knobAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    m_knobAnimation->setDuration(235);
    m_knobAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_knobAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
}

void VeltraneToggle::checkStateSet()
{
    QCheckBox::checkStateSet();
    slideKnob();
}

void VeltraneToggle::nextCheckState()
{
    QCheckBox::nextCheckState();
    slideKnob();
}

bool VeltraneToggle::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void VeltraneToggle::slideKnob()
{
    const double target = isChecked() ? 1.0 : 0.0;
    if (m_knobAnimation->state() == QAbstractAnimation::Running
            ? m_knobAnimation->endValue().toDouble() == target
            : m_progress == target)
        return;
    // From where the knob is, so turning back mid-way reverses smoothly.
    m_knobAnimation->stop();
    m_knobAnimation->setStartValue(m_progress);
    m_knobAnimation->setEndValue(target);
    m_knobAnimation->start();
}

void VeltraneToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const bool hovered = underMouse();

    painter.setPen(QPen(hovered ? QColor(55, 62, 72) : QColor(37, 43, 51), 1));
    painter.setBrush(hovered ? QColor(22, 26, 32) : QColor(16, 20, 25));
    painter.drawRoundedRect(rect(), 9, 9);

    const auto line = [this, &painter](const QString &text, int pixelSize, bool bold, const QColor &colour,
                                       const QRect &box) {
        QFont lineFont = font();
        lineFont.setPixelSize(pixelSize);
        lineFont.setBold(bold);
        painter.setFont(lineFont);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    line(m_title, 13, true, QColor(241, 243, 246), QRect(14, 8, w - 90, 20));
    line(m_description, 11, false, QColor(137, 144, 155), QRect(14, 30, w - 90, 18));

    const double p = m_progress;
    const QRectF track(w - 58, (h - 24) * 0.5, 42, 24);
    painter.setPen(QPen(QColor(int(76 + 179 * p), int(83 + 67 * p), int(94 + 6 * p)), 1));
    painter.setBrush(QColor(int(53 + 202 * p), int(59 + 50 * p), int(68 - 25 * p)));
    painter.drawRoundedRect(track, 12, 12);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(247, 248, 250));
    painter.drawEllipse(QRectF(track.x() + 4 + (42 - 24) * p, track.y() + 4, 16, 16));
}
