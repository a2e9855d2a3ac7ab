/*
 * Paints the card in two layers. rebuildBackdrop renders sky, ground and shades into a pixmap, and
 * paintEvent copies it and adds the pulsing glow and border from the clock. A resize drops the
 * pixmap, and the next paint makes it again. The landscape helpers share one painter and depend on
 * their order, both for what covers what and for the pen left set.
 */
#include "ui/shell/VeltraneHeroFrame.h"

#include "ui/shell/ShellBuilders.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

// The point (x, y) lies 10 * s above the foot of the crown, not at the ground. The tree reaches
// from y - 56 * s to y + 44 * s, so s = 0.75 makes it 75 pixels tall. It uses the painter's
// present pen and brush.
void paintFirTree(QPainter &painter, double x, double y, double s)
{
    const QPointF crown[] = {{x, y - 56 * s},      {x - 22 * s, y - 18 * s}, {x - 10 * s, y - 18 * s},
                             {x - 30 * s, y + 10 * s}, {x + 30 * s, y + 10 * s}, {x + 10 * s, y - 18 * s},
                             {x + 22 * s, y - 18 * s}};
    painter.drawPolygon(crown, std::size(crown), Qt::OddEvenFill);
    painter.drawRect(QRectF(x - 4 * s, y + 10 * s, 8 * s, 34 * s));
}

void paintHeroSky(QPainter &painter, double w, double h)
{
    QLinearGradient sky(QPointF(0, 0), QPointF(w, h));
    sky.setColorAt(0, QColor(7, 10, 23));
    sky.setColorAt(0.24, QColor(12, 17, 34));
    sky.setColorAt(0.54, QColor(19, 24, 44));
    sky.setColorAt(0.76, QColor(35, 34, 58));
    sky.setColorAt(0.91, QColor(57, 52, 85));
    sky.setColorAt(1, QColor(12, 18, 36));
    painter.fillRect(QRectF(0, 0, w, h), sky);

    const QPointF moon(0.79 * w, 0.36 * h);
    QRadialGradient glow(moon, 0.27 * w);
    glow.setColorAt(0, QColor(217, 184, 255, 126));
    glow.setColorAt(0.08, QColor(162, 127, 230, 100));
    glow.setColorAt(0.28, QColor(118, 96, 194, 68));
    glow.setColorAt(0.72, QColor(89, 75, 157, 16));
    glow.setColorAt(1, QColor(70, 53, 145, 0));
    // The pen stays off when this function returns: paintHeroGround draws its ground and trees
    // without setting one, so it must run after the sky.
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(moon, 0.27 * w, 0.27 * w);

    // Fractions of the card's width and height, so the ridge stretches with it: on a 1000 x 300
    // card {0.28, 0.27} becomes (280, 81). The last two points close the shape along the bottom
    // edge.
    const double ridge[][2] = {{0, 0.57},    {0.07, 0.47}, {0.13, 0.5},  {0.18, 0.35}, {0.23, 0.37}, {0.28, 0.27},
                               {0.34, 0.48}, {0.4, 0.41},  {0.47, 0.33}, {0.55, 0.5},  {0.62, 0.43}, {0.69, 0.27},
                               {0.76, 0.48}, {0.84, 0.41}, {0.9, 0.31},  {1, 0.44},    {1, 1},       {0, 1}};
    QPolygonF mountains;
    for (const auto &point : ridge)
        mountains << QPointF(point[0] * w, point[1] * h);
    painter.setBrush(QColor(16, 18, 23, 222));
    painter.drawPolygon(mountains, Qt::OddEvenFill);
}

void paintHeroGround(QPainter &painter, int w, int h)
{
    painter.setBrush(QColor(8, 12, 13, 245));
    const int k = int(std::floor(0.66 * h));
    painter.drawRect(QRect(0, k, w, h - k));
    // Steps in the ground line: columns 36 wide every 34 pixels overlap by 2, leaving no seams.
    // The pattern repeats after 7 columns, or 238 pixels. At h = 300 the ground starts at k = 198,
    // and the column at x = 68 (n = 2) rises 18 to 180.
    for (int x = 0; x < w; x += 34) {
        const int n = (x / 34) % 7;
        const int lift = n == 2 ? 18 : n == 4 ? 32 : n == 6 ? 12 : 0;
        painter.drawRect(QRect(x, k - lift, 36, h - k + lift));
    }

    painter.setBrush(QColor(5, 9, 10, 236));
    // Places follow the card's size but the scale factors are fixed, so the trees keep their pixel
    // size on any card.
    paintFirTree(painter, 0.1 * w, 0.59 * h, 0.75);
    paintFirTree(painter, 0.2 * w, 0.61 * h, 0.95);
    paintFirTree(painter, 0.58 * w, 0.6 * h, 0.7);
    paintFirTree(painter, 0.92 * w, 0.6 * h, 0.95);

    QLinearGradient lake(QPointF(0, 0.72 * h), QPointF(0, h));
    lake.setColorAt(0, QColor(14, 18, 20, 236));
    lake.setColorAt(1, QColor(5, 8, 10, 255));
    painter.fillRect(QRectF(0.48 * w, 0.72 * h, 0.47 * w, 0.28 * h), lake);

    painter.setPen(QPen(QColor(170, 138, 225, 70), 2));
    // Glints on the lake, almost under the moon at 0.79 * w, widening towards the viewer: the
    // first lies at 0.75 * h with a half-width of 0.035 * w, the last at 0.939 * h with 0.119 * w.
    for (int i = 0; i < 8; ++i) {
        const double y = h * (0.75 + 0.027 * i);
        const double half = w * (0.035 + 0.012 * i);
        painter.drawLine(QPointF(0.78 * w - half, y), QPointF(0.78 * w + half, y));
    }
}

// Darkens the finished landscape, most at the left edge (alpha 225, falling to 15 at the right)
// and again towards the bottom from 0.52 * h down. It has to come last to dim everything beneath.
void paintHeroShades(QPainter &painter, double w, double h)
{
    QLinearGradient left(QPointF(0, 0), QPointF(w, 0));
    left.setColorAt(0, QColor(4, 6, 9, 225));
    left.setColorAt(0.33, QColor(4, 6, 9, 155));
    left.setColorAt(0.6, QColor(4, 6, 9, 40));
    left.setColorAt(1, QColor(4, 6, 9, 15));
    painter.fillRect(QRectF(0, 0, w, h), left);

    QLinearGradient bottom(QPointF(0, 0.52 * h), QPointF(0, h));
    bottom.setColorAt(0, QColor(7, 9, 12, 0));
    bottom.setColorAt(1, QColor(7, 9, 12, 175));
    painter.fillRect(QRectF(0, 0, w, h), bottom);
}

} // namespace

VeltraneHeroFrame::VeltraneHeroFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("veltraneHeroCard"));
    // As tall as what it holds asks (the avatar's stage, while the width leaves room for it):
    // on a small or scaled screen, where the stage is hidden, a taller card would push Play off
    // the page's first screen.
    setMaximumHeight(330);
    // Qt then clears nothing before a paint, so paintEvent must cover every pixel itself; the
    // backdrop does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The painted sky is dark in every theme: its text stays light, also under a bright palette.
    QPalette onSky = palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        onSky.setColor(role, QColor(244, 246, 249));
    setPalette(onSky);
    m_clock.start();
    ShellBuilders::startFrameTimer(this);
}

void VeltraneHeroFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Only dropped here, so several resizes before a paint cost one rebuild.
    m_backdrop = QPixmap();
}

void VeltraneHeroFrame::rebuildBackdrop()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    QPixmap backdrop(w, h);
    // The opaque fill also covers the corners outside the rounded clip, which nothing else in the
    // backdrop paints fully.
    backdrop.fill(QColor(8, 10, 13));
    QPainter painter(&backdrop);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(backdrop.rect()), 18, 18);
    painter.setClipPath(card);
    paintHeroSky(painter, w, h);
    paintHeroGround(painter, w, h);
    paintHeroShades(painter, w, h);
    // Half of the outline's width falls outside the clip path, so the clip is lifted before
    // drawing it.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(47, 52, 60), 1));
    painter.drawRoundedRect(QRectF(backdrop.rect()), 18, 18);
    painter.end();
    m_backdrop = backdrop;
}

void VeltraneHeroFrame::paintEvent(QPaintEvent *)
{
    // A null pixmap has size 0 x 0, so this catches both the first paint and the one after a
    // resize.
    if (m_backdrop.size() != size())
        rebuildBackdrop();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);

    // A pulse from 0 to 1 and back every 4.4 s: 0.5 at the start, 1 at 1100 ms, 0 at 3300 ms. The
    // remainder keeps the sine's argument small however long the card lives.
    const double x = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * double(m_clock.elapsed() % 4400) / 4400);
    const double w = width();
    const double h = height();
    QRadialGradient glow(QPointF(w * (0.77 + 0.035 * x), 0.39 * h), 0.38 * w);
    // The pulse moves the centre's alpha between 12 and 36, and the border's below between 38 and
    // 72.
    glow.setColorAt(0, QColor(255, 118, 58, 12 + int(std::floor(24 * x))));
    glow.setColorAt(0.55, QColor(172, 76, 59, 6 + int(std::floor(11 * x))));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), glow);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(83, 90, 106, 38 + int(std::floor(34 * x))), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -2, -2), 18, 18);
}
