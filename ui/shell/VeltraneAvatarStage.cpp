/*
 * Paints the stage anew on each frame from the seconds since construction. A frame timer asks for
 * repaints, and paintEvent draws back to front: floor glow, two rings, the figure, then the embers
 * over it. The only other state is the avatar picture, which replaces the drawn face once it is
 * set. The paint helpers work in the 170 x 180 space that paintEvent sets up, so they must be
 * called with its scaling in place.
 */
#include "ui/shell/VeltraneAvatarStage.h"

#include "ui/shell/ShellBuilders.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

VeltraneAvatarStage::VeltraneAvatarStage(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("veltraneAvatarStage"));
    setFixedSize(172, 248);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clock.start();
    ShellBuilders::startFrameTimer(this);
}

void VeltraneAvatarStage::setAvatar(const QPixmap &avatar)
{
    m_avatar = avatar;
    update();
}

void VeltraneAvatarStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in a 170 x 180 space stretched over the stage.
    painter.scale(width() / 170.0, height() / 180.0);
    // Seconds as a fraction, so motion does not depend on the frame rate. The figure bobs about
    // every 2.4 s (2π / 2.6) and the rings sway about every 4.2 s (2π / 1.5).
    const double t = m_clock.elapsed() / 1000.0;
    const double bob = 3.1 * std::sin(2.6 * t);
    const double sway = 4 * std::sin(1.5 * t);

    QRadialGradient floor(QPointF(85, 161), 73);
    floor.setColorAt(0, QColor(255, 132, 81, 39));
    floor.setColorAt(1, QColor(255, 132, 81, 0));
    painter.fillRect(QRectF(4, 116, 162, 62), floor);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(241, 147, 114, 75), 2));
    // Moving the left edge by sway and the width by twice that keeps both rings centred on x = 85.
    // At sway 4 this one shrinks to 128 wide while the outer one grows to 160.
    painter.drawEllipse(QRectF(17 + sway, 139, 136 - 2 * sway, 23));
    painter.setPen(QPen(QColor(225, 229, 245, 33), 1));
    painter.drawEllipse(QRectF(9 - sway, 134, 152 + 2 * sway, 34));

    // The bob is undone after the figure, so the embers do not move with it.
    painter.save();
    painter.translate(0, bob);
    paintFigure(painter);
    painter.restore();

    paintEmbers(painter, t);
}

void VeltraneAvatarStage::paintFigure(QPainter &painter) const
{
    // fillRect takes its own colour and ignores the painter's pen and brush, which matter only for
    // the rounded shapes. Later shapes cover earlier ones, so the order is the stacking.
    const auto fill = [&painter](const QColor &colour, std::initializer_list<QRectF> rects) {
        for (const QRectF &rect : rects)
            painter.fillRect(rect, colour);
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(9, 11, 19, 95));
    painter.drawRoundedRect(QRectF(46, 46, 81, 107), 7, 7);
    fill(QColor(31, 36, 54), {QRectF(68, 115, 16, 34), QRectF(86, 115, 16, 34)});
    fill(QColor(11, 13, 24), {QRectF(68, 143, 16, 7), QRectF(86, 143, 16, 7)});
    fill(QColor(23, 27, 43), {QRectF(49, 73, 18, 51), QRectF(103, 73, 18, 51)});
    fill(QColor(39, 45, 63), {QRectF(52, 74, 10, 40), QRectF(107, 74, 10, 40)});

    QLinearGradient body(QPointF(65, 72), QPointF(106, 124));
    body.setColorAt(0, QColor(71, 78, 112));
    body.setColorAt(1, QColor(26, 29, 47));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(65, 69, 40, 57), 3, 3);
    painter.setPen(QPen(QColor(255, 138, 84, 170), 2));
    painter.drawLine(QPointF(85, 81), QPointF(85, 119));
    painter.setPen(Qt::NoPen);
    fill(QColor(255, 127, 72), {QRectF(65, 115, 40, 5)});

    const QRectF head(58, 24, 55, 55);
    const QRectF headFrame = head.adjusted(-4, -4, 4, 4);
    fill(QColor(21, 25, 38), {headFrame});
    if (m_avatar.isNull()) {
        fill(QColor(235, 192, 161), {head});
        fill(QColor(26, 27, 42), {QRectF(68, 43, 8, 7), QRectF(94, 43, 8, 7)});
        fill(QColor(251, 120, 68), {QRectF(82, 54, 7, 5)});
    } else {
        // Skin faces are pixel art: scaling them smoothly blurs them.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The whole picture is stretched into the 55 x 55 head, whatever its size.
        painter.drawPixmap(head, m_avatar, QRectF(m_avatar.rect()));
    }
    painter.setPen(QPen(QColor(255, 175, 126, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(headFrame);
}

void VeltraneAvatarStage::paintEmbers(QPainter &painter, double t) const
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        // The index alone sets each ember's pace (0.5, 0.67 or 0.84) and starting phase, so no
        // ember needs stored state.
        const double phi = (0.5 + 0.17 * (i % 3)) * t + 0.77 * i;
        // Swings between 35 and 73, so an ember dims but never vanishes.
        const int alpha = 35 + int(std::floor(38 * (0.5 + 0.5 * std::sin(1.4 * phi))));
        painter.setBrush(QColor(255, 161, 113, alpha));
        // The remainders scatter the embers without random numbers: for i = 4, 172 % 147 = 25 and
        // 124 % 110 = 14 give a resting centre of (40, 36), around which phi moves it.
        const QPointF centre(6 * std::sin(phi) + (43 * i % 147) + 15, (31 * i % 110) + 22 - 9 * std::sin(0.9 * phi));
        const double radius = 1.4 + 0.65 * (i % 3);
        painter.drawEllipse(centre, radius, radius);
    }
}
