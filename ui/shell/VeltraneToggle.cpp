#include "ui/shell/VeltraneToggle.h"

#include "ui/themes/ColorUtils.h"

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
    // From the theme's colours, so the card and its texts read on a bright theme as on a dark one.
    const QColor card = palette().color(QPalette::AlternateBase);
    const QColor text = palette().color(QPalette::Text);
    const auto towardsText = [&card, &text](double amount) { return ColorUtils::mixed(card, text, amount); };

    painter.setPen(QPen(towardsText(hovered ? 0.17 : 0.1), 1));
    painter.setBrush(towardsText(hovered ? 0.03 : 0.0));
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
    line(m_title, 13, true, text, QRect(14, 8, w - 90, 20));
    line(m_description, 11, false, towardsText(0.55), QRect(14, 30, w - 90, 18));

    const double p = m_progress;
    const QRectF track(w - 58, (h - 24) * 0.5, 42, 24);
    // The product's accent, on every theme.
    const QColor on(255, 109, 43);
    painter.setPen(QPen(ColorUtils::mixed(towardsText(0.27), on, p), 1));
    painter.setBrush(ColorUtils::mixed(towardsText(0.17), on, p));
    painter.drawRoundedRect(track, 12, 12);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(247, 248, 250));
    painter.drawEllipse(QRectF(track.x() + 4 + (42 - 24) * p, track.y() + 4, 16, 16));
}
