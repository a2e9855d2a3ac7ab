/*
 * Measures the wrapped text, centres it in the viewport and draws it on a rounded box, leaving the
 * painter's state as it was. The painter has to work in the viewport's coordinates, since the box
 * is computed from the viewport's rectangle.
 */
#include "ui/widgets/EmptyNote.h"

#include "ui/themes/ColorUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace EmptyNote {

void paint(QPainter &painter, const QWidget &viewport, const QString &text, const QRegion &exposed)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("sans"), 20);
    font.setBold(true);
    painter.setFont(font);

    const QRect area = viewport.rect();
    constexpr int flags = Qt::TextWordWrap | Qt::AlignHCenter;
    // In a viewport 400 wide the text wraps at 380. The flags hold no vertical alignment, so it is
    // measured at the top and centred by the next step.
    QRect textRect = painter.boundingRect(area.adjusted(10, 10, -10, -10), flags, text);
    textRect.moveCenter(area.center());
    const QRect box = textRect.adjusted(-10, -10, 10, 10);
    if (exposed.intersects(box)) {
        // A box of the text colour would glare from a dark page or vanish on a bright one.
        const QPalette colours = viewport.palette();
        const QColor textColor = colours.color(QPalette::Text);
        QPainterPath path;
        path.addRoundedRect(box, 5.0, 5.0);
        painter.setPen(textColor);
        painter.fillPath(path, ColorUtils::mixed(colours.color(QPalette::Base), textColor, 0.12));
        painter.drawPath(path);
        painter.drawText(textRect, flags, text);
    }
    painter.restore();
}

} // namespace EmptyNote
